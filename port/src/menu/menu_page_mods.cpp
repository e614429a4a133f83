// The Mods tab: the mods the settings would load, in load order, each switched on or
// off and moved up or down; rescanning, opening the folder and applying the result to
// the running game. Every change goes to the mods settings at once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/mods/mods_services.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/mods_settings.h"

namespace menu {
namespace {

// Bytes for one conflict sentence; the page reads each conflict in turn into one buffer of this
// size.
constexpr size_t kMessageBytes = 512;

// Folder of the mod shown under "Selected mod", empty until the page first picks one. It holds the
// folder, not the index, so the selection stays on its mod when the load order changes.
std::string g_selected;

// A negative number counts as 0: cast to uint64_t unclamped, -1 would read as
// 18446744073709551615. A parameter or local named count hides this function, which is why the
// page itself calls menu_count.
std::string count(int32_t n, const char* one, const char* many) {
    return menu_count(static_cast<uint64_t>(std::max(n, 0)), one, many);
}

// Appends "3 files" or "1 file" to out, and nothing for zero or less, so an out that is still
// empty tells the caller that no part applied. The plural just adds an "s", so word must be one
// that takes it.
void part(std::string& out, int32_t n, const char* word) {
    if (n <= 0) return;
    if (!out.empty()) out += "  \xC2\xB7  ";
    out += std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Text cut with an ellipsis where it would pass right.
void text_cut(ImDrawList* list, ImVec2 at, float right, float height, ImU32 colour, const char* text) {
    // The text renderer takes its colour from the style and has no parameter for it, so the colour
    // is pushed around the call.
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // The same right edge serves as clip limit and as ellipsis limit, so neither the letters nor
    // the dots pass it.
    ImGui::RenderTextEllipsis(list, at, ImVec2(right, at.y + height), right, right, text, nullptr, nullptr);
    ImGui::PopStyleColor();
}

// After a text line drawn from top, room down to where the other text would have
// ended, when that one wraps to more lines.
void reserve_taller_line(float top, const char* other) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiContext& g = *GImGui;
    // The width that text starting at top would wrap to. A negative TextWrapPos means no wrapping
    // is set; 0 then stands for the right edge of the content area.
    const float width = ImGui::CalcWrapWidthForPos(ImVec2(window->DC.CursorPos.x, top),
                                                   window->DC.TextWrapPos >= 0 ? window->DC.TextWrapPos : 0.0f);
    // With a font of 16, a spacing of 4 and an other text of two lines, other_bottom is top + 36.
    // If the drawn text took one line, the cursor is at top + 20.
    const float other_bottom = top + static_cast<float>(menu_wrap_lines(g.Font, g.FontSize, other, width).size()) *
                                         g.FontSize + g.Style.ItemSpacing.y;
    const float now = ImGui::GetCursorScreenPos().y;
    // The Dummy is followed by an item spacing of its own, so one is taken off its height: 36 - 20
    // - 4 = 12 in that example, and the cursor ends at top + 36. The half pixel keeps rounding
    // from adding a gap.
    if (other_bottom > now + 0.5f) ImGui::Dummy(ImVec2(0, other_bottom - now - g.Style.ItemSpacing.y));
}

}  // namespace

// Joins the counts that are not zero, and falls back to a sentence when all are. With 2 files, no
// records, 1 table edit, 2 text edits and 1 refused, it gives the parts "2 files" and "3 edits",
// then "1 refused".
std::string menu_mod_row_summary(const ModInfo& info) {
    std::string summary;
    part(summary, info.whole_files, "file");
    part(summary, info.records, "record");
    part(summary, info.table_edits + info.text_edits, "edit");
    // Edits that other mods replace, or that name what is not loaded, are still the mod's.
    if (summary.empty() && info.unused_edits == 1) summary = "Its one edit is not used";
    else if (summary.empty() && info.unused_edits > 1)
        summary = "None of its " + std::to_string(info.unused_edits) + " edits is used";
    if (summary.empty()) summary = "No changes found";
    // Added after the fallbacks, so a mod with nothing but refused changes reads "No changes
    // found,  2 refused".
    if (info.refused) summary += ",  " + std::to_string(info.refused) + " refused";
    return summary;
}

// Draws one row at fixed offsets from its top left corner: the selectable first, the texts
// straight into the draw list, then the toggle and the two arrows over it. i must be the mod's
// index in the load order, since mods_set_enabled and mods_move get it as it is; count is the
// number of rows.
void menu_mod_row(int32_t i, const ModInfo& info, int32_t count) {
    float s = menu_scale();
    const MenuPalette& p = menu_palette();
    // The widget names below are the same in every row; the index keeps their ids apart.
    ImGui::PushID(i);
    ImVec2 at = ImGui::GetCursorScreenPos();
    // The row is 62 units high: the 56 of the selectable with 3 above and 3 below.
    float w = ImGui::GetContentRegionAvail().x, f = ImGui::GetFrameHeight(), row = 62 * s;
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (i > 0) list->AddLine(at, ImVec2(at.x + w, at.y), menu_colour_u32(p.separator), std::max(std::round(s), 1.0f));
    // The highlight keeps to the card's content width: a bleed past it would reach over the
    // card's right edge.
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 3 * s));
    ImGui::PushStyleColor(ImGuiCol_Header, p.frame);
    // AllowOverlap lets the toggle and the arrows, drawn later on top of this full-width item,
    // take the pointer. Without it the row would catch their clicks.
    if (ImGui::Selectable("##row", g_selected == info.folder, ImGuiSelectableFlags_AllowOverlap, ImVec2(w, 56 * s)))
        g_selected = info.folder;
    menu_item_help(kModRowHelp);
    ImGui::PopStyleColor();
    // Where the texts must end: 12 units before the up arrow. With a width of 600, a frame height
    // of 30 and a scale of 1, the arrow starts at 534 and the texts end by 522.
    float right = at.x + w - 2 * f - 6 * s - 12 * s;
    char title[160];
    std::snprintf(title, sizeof title, "%d.  %s", i + 1, info.name);
    const float font = ImGui::GetFontSize(), title_width = ImGui::CalcTextSize(title).x;
    // Placed by its bottom edge, 30 units below the row's top, so a larger font grows upwards and
    // keeps clear of the summary at 34.
    ImVec2 title_pos(at.x + 56 * s, at.y + 31 * s - font - s);
    text_cut(list, title_pos, right, font, menu_colour_u32(info.enabled ? menu_colour_text() : p.muted_text), title);
    ImGui::PushFont(menu_font(kFontSmall));
    const float small = ImGui::GetFontSize();
    if (*info.version) {
        char version[64];
        std::snprintf(version, sizeof version, "Version %s", info.version);
        // Measured from the uncut title, so a title that had to be cut puts x past right and the
        // version is left out. The version is drawn whole or not at all.
        const float x = title_pos.x + title_width + 10 * s;
        if (x + ImGui::CalcTextSize(version).x <= right)
            list->AddText(ImVec2(x, title_pos.y + (font - small) / 2), menu_colour_u32(p.muted_text), version);
    }
    const std::string summary = menu_mod_row_summary(info);
    text_cut(list, ImVec2(at.x + 56 * s, at.y + 34 * s), right, small,
             menu_colour_u32(info.refused ? menu_colour_warning() : p.muted_text), summary.c_str());
    ImGui::PopFont();
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + (row - f) / 2));
    bool on = info.enabled != 0;
    // The title above was already drawn from info, so its colour follows the switch on the next
    // frame; the help below uses the new value at once.
    if (menu_toggle("##on", &on)) mods_set_enabled(i, on);
    menu_item_help(on ? "Loaded (turn off to leave it out). Changes are saved at once."
                      : "Not loaded. Changes are saved at once.");
    ImGui::SetCursorScreenPos(ImVec2(at.x + w - 2 * f - 6 * s, at.y + (row - f) / 2));
    ImGui::BeginDisabled(i == 0);
    if (menu_icon_button("##up", kIconChevronUp)) mods_move(i, -1);
    ImGui::EndDisabled();
    menu_item_help("Load earlier (loses against the mods below it). Mods load from the top down; the order is saved "
                   "at once.");
    ImGui::SetCursorScreenPos(ImVec2(at.x + w - f, at.y + (row - f) / 2));
    ImGui::BeginDisabled(i == count - 1);
    if (menu_icon_button("##down", kIconChevronDown)) mods_move(i, +1);
    ImGui::EndDisabled();
    menu_item_help("Load later (wins against the mods above it). Mods load from the top down; the order is saved at "
                   "once.");
    // The widgets left the cursor somewhere inside the row. It goes to the row's end, and the
    // empty item there makes the layout count the full height before the next row starts.
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + row));
    ImGui::Dummy(ImVec2(w, 0));
    ImGui::PopID();
}

namespace {

// Draws nothing when the index has no mod.
void mod_details(int32_t index) {
    ModInfo info{};
    if (!mods_get_info(index, &info)) return;
    ImGui::PushFont(menu_font(kFontBodyStrong));
    ImGui::TextUnformatted(info.name);
    ImGui::PopFont();
    if (*info.version) {
        // Beside the name only where it fits whole: wrapped into what is left of the line,
        // a long name would leave it a column one letter wide.
        char version[64];
        std::snprintf(version, sizeof version, "Version %s", info.version);
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        // The spot where SameLine would put the version. It is read from the last item's
        // rectangle, so the name must be the last item drawn before it.
        const ImVec2 beside(ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x, ImGui::GetItemRectMin().y);
        const float room = ImGui::CalcWrapWidthForPos(beside, std::max(window->DC.TextWrapPos, 0.0f));
        if (ImGui::CalcTextSize(version).x <= room) ImGui::SameLine();
        menu_text_muted("%s", version);
    }
    if (*info.author) menu_text_muted("by %s", info.author);
    if (*info.description) menu_text_plain("%s", info.description);
    menu_text_muted_path("Folder: ", info.folder_path);
    if (*info.requires_text) menu_text_muted("Requires: %s", info.requires_text);
    // The strings that count returns live until this statement ends, so their c_str pointers hold
    // for the whole call.
    menu_text_muted("It replaces %s and %s and makes %s and %s; %d of its changes %s over other mods.",
                    count(info.whole_files, "file", "files").c_str(), count(info.records, "record", "records").c_str(),
                    count(info.table_edits, "table edit", "table edits").c_str(),
                    count(info.text_edits, "text edit", "text edits").c_str(), info.winning_changes,
                    info.winning_changes == 1 ? "wins" : "win");
    if (info.unused_edits == 1)
        menu_text_muted("%s", "1 more of its edits is not used: a later mod's takes its place, or what it names is not "
                              "added or not loaded (see the conflicts and the lines below).");
    else if (info.unused_edits > 0)
        menu_text_muted("%d more of its edits are not used: a later mod's take their place, or what they name is not "
                        "added or not loaded (see the conflicts and the lines below).",
                        info.unused_edits);
    if (info.message_count > 0) ImGui::Spacing();
    // A message names its path whole, and a mods folder may lie deep.
    std::vector<char> text(kModMessageBytes);
    for (int32_t m = 0; m < info.message_count; ++m) {
        int32_t severity = 0;
        PathText message;
        if (!mods_get_message(index, m, &severity, text.data(), text.size(), &message.paths)) continue;
        message.text = text.data();
        // The spans are offsets into the text, so the text is set first. A span that ends past it
        // is dropped: with 100 characters, one ending at 120 goes and one ending at 100 stays.
        std::erase_if(message.paths, [&](const TextSpan& p) { return p.end > message.text.size(); });
        const PathText line = menu_help_tidy_path(message);
        // Severity 2 and above reads as refused, 1 as a warning, and anything lower is muted with
        // no label.
        if (severity >= 2) menu_text_warning_path(PathText().add("Refused: ").add(line));
        else if (severity == 1) menu_text_warning_path(PathText().add("Warning: ").add(line));
        else menu_text_muted_path(line);
    }
}

void apply_section() {
    ModCounts counts{};
    if (mods_installed_counts(&counts))
        menu_text_muted("Loaded now: %d of %s, %s and %s replaced, %s and %s, %s.", counts.enabled,
                        count(counts.mods, "mod", "mods").c_str(), count(counts.whole_files, "file", "files").c_str(),
                        count(counts.records, "record", "records").c_str(),
                        count(counts.data_edits, "table edit", "table edits").c_str(),
                        count(counts.text_edits, "text edit", "text edits").c_str(),
                        count(counts.conflicts, "conflict", "conflicts").c_str());
    else menu_text_muted("%s", "No mods loaded this run.");
    // The lines stand whether or not there is something to apply, as tall either way,
    // so that the rows below stay where a click on one of them found them.
    const bool changed = mods_changed() != 0;
    ImGui::Spacing();
    const char* const kDiffers = "The list below differs from what is loaded.";
    const char* const kSame = "The list below is what is loaded.";
    // Taken after the spacing and before the sentence, as reserve_taller_line needs the top of the
    // sentence itself.
    const float before = ImGui::GetCursorScreenPos().y;
    if (changed) menu_text_warning("%s", kDiffers);
    else menu_text_muted("%s", kSame);
    reserve_taller_line(before, changed ? kSame : kDiffers);
    // changed was read once above, so after a successful apply the sentence and the button change
    // on the next frame.
    ImGui::BeginDisabled(!changed);
    if (menu_button("Apply now")) {
        // Filled on both outcomes: an optional addition to the toast on success, the whole toast
        // on failure.
        char text[kModsApplyTextBytes];
        if (mods_apply(text, sizeof text)) {
            // A file that holds the game may now come from elsewhere: it is read again at once.
            dvd_retry_held_now();
            if (text[0] != '\0') menu_toast("Mods applied: files the game loads from now on use them. %s", text);
            else menu_toast("%s", "Mods applied: files the game loads from now on use them.");
        } else {
            menu_toast("%s", text);
        }
    }
    menu_item_help(changed ? "Changes the mods for every file the game opens from now on. Models, pictures and files "
                             "that are already in memory keep their old contents until their scene is loaded again; a "
                             "restart applies everything at once."
                           : "Nothing to apply: the game uses the mods of the list below.");
    // Still inside the disabled block, so these words dim together with the button.
    ImGui::SameLine();
    menu_text_muted("%s", "or restart the game");
    ImGui::EndDisabled();
}

}  // namespace

void menu_page_mods() {
    menu_section_heading("Mods");
    if (mods_off_for_run())
        menu_text_warning("%s", "Mods are off for this run, because of how the game was started: the game runs as on "
                                "the disc.");
    menu_setting_toggle("mods.enabled");
    // Folders are shown as this system writes them, so that they can be pasted.
    menu_text_muted_path("Folder: ", mods_dir());
    menu_item_help("The folder the game reads mods from when it starts.");
    // The folder is opened only on a click, and the toast follows only when opening fails.
    if (menu_button("Open mods folder") && !mods_open_folder())
        menu_toast("%s", "Could not open the mods folder in the file manager");
    menu_item_help("Shows the folder in your file manager (created if it does not exist). Put one folder per mod in "
                   "it.");
    menu_same_line_if_fits("Rescan");
    if (menu_button("Rescan")) {
        mods_rescan();
        menu_toast("Found %s in the mods folder.", menu_count(mods_count(), "mod", "mods").c_str());
    }
    menu_item_help("Reads the folder again for new, removed or changed mods. Apply to use what it finds.");
    apply_section();

    menu_section_heading("Installed mods (load order)");
    menu_text_muted("%s", "Where two mods change the same file or record, the lower one wins.");
    ImGui::Spacing();
    // Read after the Rescan button was handled, so the last row's down arrow is judged by the new
    // number of mods.
    int32_t count = mods_count();
    if (count == 0) {
        menu_text_muted("%s", "No mods found. A mod is a folder in the mods folder with an optional mod.ini and a "
                              "'files' folder that mirrors the disc.");
    } else {
        int32_t selected = -1, first_refused = -1;
        ModInfo info{};
        for (int32_t i = 0; mods_get_info(i, &info); ++i) {
            menu_mod_row(i, info, count);
            // Checked after the row is drawn, because a click in it has just changed g_selected.
            // The details below then show the clicked mod in the same frame.
            if (g_selected == info.folder) selected = i;
            if (first_refused < 0 && info.refused) first_refused = i;
        }
        // No row matched: nothing was selected yet, or the selected folder is gone. The first mod
        // with something refused is taken, else the top one, and its folder is stored so that the
        // choice holds on later frames.
        if (selected < 0) {
            selected = first_refused >= 0 ? first_refused : 0;
            if (mods_get_info(selected, &info)) g_selected = info.folder;
        }
        ImGui::Dummy(ImVec2(0, 4 * menu_scale()));
        if (menu_button("Reset load order")) mods_reset_order();
        menu_item_help("Alphabetical order, as for mods that are not in the saved list");
        menu_section_heading("Selected mod");
        mod_details(selected);
    }
    char conflict[kMessageBytes];
    // Asking for conflict 0 first keeps the heading away when there are none; the loop then reads
    // it again into the same buffer and goes on until an index has no conflict.
    if (mods_pending_conflict(0, conflict, sizeof conflict)) {
        menu_section_heading("Conflicts");
        for (int32_t n = 0; mods_pending_conflict(n, conflict, sizeof conflict); ++n) menu_text_bullet("%s", conflict);
    }
    menu_section_heading("About mods");
    menu_text_muted("%s", "A mod changes the game's data: its tables (monsters, missions, arenas ...) and texts in "
                          "mods/<name>/data, where it can also add new monsters, missions, stages and arenas, and its "
                          "files in mods/<name>/files, which mirrors the disc (a folder named like an archive, "
                          "Model/MONSTER.MRG/042.dat, replaces one record of it). Nothing in a mod is ever run. "
                          "docs/mods.md tells how to write one.");
}

}  // namespace menu
