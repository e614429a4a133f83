// The game check as the menu shows it: the verdict, the differences by section and
// what is the same, with the report for the clipboard; and the Developer tab's test
// page, which compares this game's manifest with a simulated other player made
// from it by one of eleven changes. Main thread only.
#include "port/src/menu/menu_gamecheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "imgui.h"
#include "platform/base/text_copy.h"
#include "platform/base/try_alloc.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/mods/hash_cache.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/menu/menu_window.h"
#include "port/src/overlay/notices.h"

namespace {

// The index of a name below is also the case number in menu_gamecheck_simulate, so names, cases
// and this count change together.
constexpr int32_t kVariants = 11;
constexpr size_t kBuildTextBytes = kHashErrorMax + 1;
// Build progress below this reads as the disc image being read, from it on as the mods being
// hashed; only the wording depends on it.
constexpr float kHashingFrom = 0.9f;
constexpr int32_t kOtherRelease = 2;
constexpr const char* kVariantNames[kVariants] = {
    "the same game",        "battle effects the other way", "the first mod missing", "an extra mod",
    "a mod one version up", "mods in reverse order",        "another disc image",    "another build of the program",
    "the other system",     "cheats on",                    "another release",
};

// What the test page keeps between frames. compared_variant and compared_manifest together record
// what the stored result was made from, so the page compares again only when one of them no longer
// matches.
struct TestPage {
    bool requested = false;
    int32_t variant = 0;
    int32_t compared_variant = -1;
    // Kept as an address to compare with the builder's manifest, never read through or freed here.
    const GameManifest* compared_manifest = nullptr;
    // Its mods own file lists that are released with manifest_free_files before the manifest is
    // dropped or copied over.
    std::unique_ptr<GameManifest> simulated;
    std::unique_ptr<GameCheckResult> result;
};

TestPage g_page;

void put(char* field, size_t size, const char* text) { platform::copy_text(field, size, text); }

// The first hex digit becomes "f", or "e" when it was "f".
void change_digest(char* digest) {
    // An empty digest stays empty; another one always comes out different, in its first digit
    // only: "3a..." becomes "fa...", "f0..." becomes "e0...".
    if (digest[0] != '\0') digest[0] = digest[0] == 'f' ? 'e' : 'f';
}

// A missing key answers an empty text and not null, so the result can go straight into strcmp.
const char* setting_value(const GameManifest& m, const char* key) {
    for (int32_t i = 0; i < m.setting_count; ++i)
        if (std::strcmp(m.settings[i].key, key) == 0) return m.settings[i].value;
    return "";
}

bool has_section(const GameCheckResult& r, int32_t section) {
    for (int32_t i = 0; i < r.count; ++i)
        if (r.differences[i].section == section) return true;
    return false;
}

// No variant has the number -1, so the next frame of the page that has a manifest compares afresh.
// The simulated manifest itself is kept.
void forget_comparison() {
    g_page.compared_variant = -1;
    g_page.compared_manifest = nullptr;
}

}  // namespace

const char* menu_gamecheck_variant_name(int32_t variant) {
    return variant >= 0 && variant < kVariants ? kVariantNames[variant] : "";
}

// Changes m in place, so it is given a copy and not this game's own manifest. Variant 0 and
// unknown numbers fall to the default and change nothing; the mod variants also leave m alone when
// its list is too short or too full for them.
void menu_gamecheck_simulate(int32_t variant, GameManifest* m) {
    switch (variant) {
        case 1:
            // The new value is chosen to differ from the present one: "stub" turns into "c", and
            // another value or a missing setting turns into "stub".
            manifest_add_setting(m, "effects.mode", "Battle effects",
                                 std::strcmp(setting_value(*m, "effects.mode"), "stub") == 0 ? "c" : "stub");
            break;
        case 2:
            if (m->mod_count < 1) break;
            // The first mod's file list goes before the shift, which overwrites the pointer to it.
            delete m->mods[0].files;
            std::memmove(&m->mods[0], &m->mods[1], sizeof(ManifestMod) * static_cast<size_t>(m->mod_count - 1));
            --m->mod_count;
            // After the shift the old last slot still holds the same file pointer as the slot
            // before it. Blanking it leaves each list one owner: of three mods, slots 1 and 2 move
            // to 0 and 1, and slot 2 is cleared.
            m->mods[m->mod_count] = ManifestMod{};
            break;
        case 3: {
            if (m->mod_count >= kManifestModsMax) break;
            ManifestMod& mod = m->mods[m->mod_count++];
            mod = ManifestMod{};
            put(mod.folder, sizeof mod.folder, "harvest_moon_remix");
            put(mod.name, sizeof mod.name, "Harvest Moon Remix");
            put(mod.version, sizeof mod.version, "1.2");
            // The last byte stays the zero that ManifestMod{} put there and ends the text.
            std::memset(mod.digest, 'a', sizeof mod.digest - 1);
            mod.file_count = 12;
            break;
        }
        case 4: {
            if (m->mod_count < 1) break;
            // Room for the "+1"; put() cuts it to the field.
            char version[sizeof m->mods[0].version + 2];
            // "1.2" becomes "1.2+1"; a mod without a version gets "1.0+1".
            std::snprintf(version, sizeof version, "%s+1", m->mods[0].version[0] ? m->mods[0].version : "1.0");
            put(m->mods[0].version, sizeof m->mods[0].version, version);
            break;
        }
        case 5:
            // Whole entries are swapped, so each file list travels with its mod. With three mods
            // the middle one stays; with fewer than two nothing changes.
            for (int32_t i = 0, j = m->mod_count - 1; i < j; ++i, --j) std::swap(m->mods[i], m->mods[j]);
            break;
        case 6:
            change_digest(m->disc_sha256);
            // The retail flag and the first table's origin follow the changed digests, so that the
            // simulated manifest does not contradict itself.
            m->disc_retail = 0;
            if (m->table_count > 0) {
                change_digest(m->tables[0].sha256);
                m->tables[0].origin = DolTableOrigin::changed;
            }
            break;
        case 7: change_digest(m->program_sha256); break;
        case 8: put(m->platform, sizeof m->platform, std::strcmp(m->platform, "linux") == 0 ? "windows" : "linux"); break;
        case 9: manifest_add_setting(m, "cheats", "Cheats", "on"); break;
        case 10: m->format = kOtherRelease; break;
        default: break;
    }
}

// Answers true on the frame Back is pressed; leaving the view is up to the caller. Without mine or
// other the lines on what is the same are left out, and without mine Copy details does nothing.
bool menu_gamecheck_view(const GameManifest* mine, const GameManifest* other, const GameCheckResult& result,
                         std::string_view other_name) {
    using namespace menu;
    // Paired with the PopID at the end, so nothing in between may return early.
    ImGui::PushID("versus_check");
    menu_text_plain("%s", result.same ? "The two games are the same." : "Cannot start: the two games are not the same.");
    ImGui::Spacing();
    if (!result.same &&
        menu_table_begin("##diff", 2, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
        // The section column is as wide as its widest name, measured now: an auto-fitted
        // column takes the width its cells had the frame before, which cuts them on
        // the frame the table first shows and after every change of the menu size.
        float area = 0.0f;
        for (int32_t i = 0; i < result.count; ++i)
            area = std::max(area, ImGui::CalcTextSize(gamecheck_section_name(result.differences[i].section)).x);
        ImGui::TableSetupColumn("area", ImGuiTableColumnFlags_WidthFixed, area);
        ImGui::TableSetupColumn("text", ImGuiTableColumnFlags_WidthStretch);
        for (int32_t i = 0; i < result.count; ++i) {
            const GameCheckDifference& d = result.differences[i];
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // The section is named on the first row of a run only: sections A, A, B show as A,
            // blank, B. Differences of one section must therefore be adjacent to share one
            // heading.
            if (i == 0 || result.differences[i - 1].section != d.section)
                ImGui::TextUnformatted(gamecheck_section_name(d.section));
            ImGui::TableSetColumnIndex(1);
            // The other player's name as names are drawn, before and after the file's path.
            const std::string_view text(d.text, strnlen(d.text, sizeof d.text));
            // The path's range is held inside the text, because substr throws when it starts past
            // the end. For a text of 10 bytes, a range of 12 to 20 becomes 10 to 10, an empty
            // path.
            const size_t begin = std::min(d.path.begin, text.size()), end = std::clamp(d.path.end, begin, text.size());
            const std::string before = menu_text_names_drawn(text.substr(0, begin), {other_name});
            // Drawing names can change the length of what precedes the path, so its range is
            // counted again in the new line: if 5 bytes before it become 8, a path of 20 bytes
            // lies at 8 to 28.
            const std::string line = before + std::string(text.substr(begin, end - begin)) +
                                     menu_text_names_drawn(text.substr(end), {other_name});
            // A mod file's path breaks between its folders.
            menu_text_wrapped(line.c_str(), {{before.size(), before.size() + (end - begin)}});
        }
        if (result.more > 0) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(1);
            menu_text_muted("and %d more (Copy details has every line)", result.more);
        }
        menu_table_end();
    }
    // After a release difference nothing is listed as the same, whatever the other sections hold.
    if (other != nullptr && mine != nullptr && !has_section(result, kGameCheckRelease)) {
        // Without the retail digest no image reads as the retail one: it is not known to be edited.
        if (!has_section(result, kGameCheckDisc))
            menu_text_muted("Disc: the same %s",
                            mine->disc_retail           ? "retail disc image (USA, GQWEZ9)"
                            : !have_retail_reference() ? "disc image (not compared with the retail disc: no retail "
                                                          "digest in this build)"
                                                        : "disc image (not the retail dump: edited, or dumped another way)");
        if (!has_section(result, kGameCheckMods)) {
            if (mine->mod_count > 0)
                menu_text_muted("Mods: the same %d mod%s in the same order", mine->mod_count,
                                mine->mod_count == 1 ? "" : "s");
            else
                menu_text_muted("Mods: none on either side");
        }
        if (!has_section(result, kGameCheckSettings)) menu_text_muted("Game settings: the same");
    }
    ImGui::Spacing();
    // The button is tested first, so that it is drawn even when there is no manifest to report on.
    if (menu_button("Copy details") && mine != nullptr) {
        if (char* text = gamecheck_report_text(*mine, other, &result)) {
            ImGui::SetClipboardText(text);
            std::free(text);
            menu_toast("The game check is on the clipboard");
        }
    }
    menu_item_help("Both games' full check (every mod file with its SHA-256) as text, to compare them in a chat.");
    menu_same_line_if_fits("Back");
    // The answer is kept until the end, so that the focus call and PopID still run on the frame of
    // the press.
    const bool back = menu_button("Back");
    menu_focus_requested_tab("Back");
    ImGui::PopID();
    return back;
}

// The file lists are freed while the manifest that points to them still exists. The request and
// the chosen variant stay, so a page still shown makes its comparison again.
void menu_gamecheck_test_page_reset() {
    if (g_page.simulated) manifest_free_files(g_page.simulated.get());
    g_page.simulated.reset();
    g_page.result.reset();
    forget_comparison();
}

// Also withdraws the request, which brings the page back to its build button alone.
void menu_gamecheck_test_page_forget() {
    menu_gamecheck_test_page_reset();
    g_page.requested = false;
    g_page.variant = 0;
}

// Shared by the page's button and the menu script. A number out of range selects 0, the same game;
// the build started here is then polled by the page on each frame.
void menu_gamecheck_select(int32_t variant) {
    g_page.variant = variant >= 0 && variant < kVariants ? variant : 0;
    g_page.requested = true;
    forget_comparison();
    manifest_build_start();
}

void menu_gamecheck_test_page() {
    using namespace menu;
    menu_section_heading("Online versus: game check (test)");
    menu_text_muted("%s", "Before an online versus game, both games compare their program, disc image, disc tables, "
                          "enabled mods and game settings (each by SHA-256), and a match starts only when they are "
                          "the same. The other player is simulated here from this game's own check. The first build "
                          "reads the whole disc image (a few seconds); later ones take it from the cache.");
    if (menu_button("Build this game's check")) menu_gamecheck_select(g_page.variant);
    if (!g_page.requested) return;
    const GameManifest* mine = nullptr;
    float progress = 0;
    char text[kBuildTextBytes] = "";
    // Below 0 the build failed and text holds the reason; 0 means it is still running; otherwise
    // mine is set, and text may carry a remark that is shown above the result.
    const int state = manifest_build_poll(&mine, &progress, text, sizeof text);
    if (state < 0) {
        menu_text_warning("The check failed: %s", text);
        return;
    }
    if (state == 0 || mine == nullptr) {
        menu_progress_bar(progress, nullptr);
        menu_text_muted("%s", progress < kHashingFrom ? "Reading the disc image..." : "Hashing the mods...");
        return;
    }
    if (text[0] != '\0') menu_text_plain("%s", text);
    size_t length = 0;
    // The text is made anew on each frame, for its length as well as for the clipboard, and freed
    // below whether or not the button was pressed.
    if (char* own = manifest_to_text(*mine, false, &length)) {
        menu_text_muted("This game: %s (build %.12s), disc %.12s%s, %s, %s; message %s", mine->version,
                        mine->program_sha256, mine->disc_sha256, mine->disc_retail ? " (retail)" : "",
                        menu_count(static_cast<uint64_t>(mine->table_count), "table", "tables").c_str(),
                        menu_count(static_cast<uint64_t>(mine->mod_count), "mod", "mods").c_str(),
                        menu_count(length, "byte", "bytes").c_str());
        if (menu_button("Copy this game's check")) {
            ImGui::SetClipboardText(own);
            menu_toast("This game's check is on the clipboard");
        }
        std::free(own);
    }
    menu_label_fit_list(kVariantNames, kVariants);
    menu_label("The other player (simulated)", nullptr, menu_palette().muted_text);
    // A pick is held here until the list is closed, so that every row is marked against the same
    // current variant.
    int32_t chosen = g_page.variant;
    if (menu_combo_begin("##vssim", kVariantNames[g_page.variant])) {
        for (int32_t i = 0; i < kVariants; ++i) {
            ImGui::PushID(i);
            if (menu_combo_item(kVariantNames[i], i == g_page.variant)) chosen = i;
            ImGui::PopID();
        }
        menu_combo_end();
    }
    g_page.variant = menu_combo_step(chosen, kVariants);
    menu_row_highlight();
    if (!g_page.simulated) {
        g_page.simulated = platform::try_make<GameManifest>();
        g_page.result = platform::try_make<GameCheckResult>();
        // Without memory for the simulated player the page ends here; a later frame tries again.
        if (!g_page.simulated || !g_page.result) {
            // Drops whichever of the two was allocated, so that a simulated manifest never stands
            // without a result.
            menu_gamecheck_test_page_reset();
            return;
        }
        // The first comparison calls manifest_free_files before anything has been copied in, so
        // the file pointers must already be null.
        std::memset(static_cast<void*>(g_page.simulated.get()), 0, sizeof(GameManifest));
    }
    // Comparing on change only spares the work on other frames. The order matters: the old file
    // lists are freed before the copy overwrites them, and the variant is applied to the fresh
    // copy, so changes do not add up.
    if (g_page.variant != g_page.compared_variant || mine != g_page.compared_manifest) {
        manifest_free_files(g_page.simulated.get());
        manifest_copy(g_page.simulated.get(), *mine);
        menu_gamecheck_simulate(g_page.variant, g_page.simulated.get());
        gamecheck_compare(*mine, *g_page.simulated, nullptr, g_page.result.get());
        g_page.compared_variant = g_page.variant;
        g_page.compared_manifest = mine;
    }
    ImGui::Separator();
    // Back returns to variant 0, which the next frame compares as an unchanged copy.
    if (menu_gamecheck_view(mine, g_page.simulated.get(), *g_page.result)) g_page.variant = 0;
}

// Answers 0 for a valid number and -1 with a sentence in error for another text. With run at 0 the
// text is only checked and nothing starts.
int menu_script_vscheck(const char* text, int run, char* error, size_t size) {
    constexpr int32_t kLastVariant = kVariants - 1;
    const std::string arg = text ? text : "";
    // Digits and length are checked before atoi sees the text, so it cannot overflow: "10" passes,
    // "11" is too large, "007" too long, and "+3" does not begin with a digit.
    const bool number = !arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0])) &&
                        arg.find_first_not_of("0123456789") == std::string::npos && arg.size() <= 2 &&
                        std::atoi(arg.c_str()) <= kLastVariant;
    if (!number) {
        std::snprintf(error, size, "menu script: vscheck=<0..%d>, not '%s'", kLastVariant, arg.c_str());
        return -1;
    }
    if (run) menu_gamecheck_select(std::atoi(arg.c_str()));
    return 0;
}
