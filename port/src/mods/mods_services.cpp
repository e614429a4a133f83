/*
 * Connects the mods folder and the settings to the set of mods the game plays with. The folder is
 * scanned once into a catalog, and the catalog with the order and disabled settings is resolved
 * into a would-be set, which the listing functions describe. Enabling or moving a mod writes a
 * setting and nothing else; the game's data changes when mods_load resolves again and installs.
 * All this state sits in g_mods without a lock, so calls have to come from one thread. Sets are
 * counted references, and each one taken here has to be released.
 */
#include "port/src/mods/mods_services.h"

#include <SDL3/SDL_misc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/trace_channels.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mods_memory.h"
#include "port/src/mods/new_missions.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"

namespace {

constexpr char kOrderKey[] = "mods.order";
constexpr char kDisabledKey[] = "mods.disabled";
constexpr char kEnabledKey[] = "mods.enabled";

// The would-be set and the changed flag are caches, each kept with the settings generation and
// scan number it was made from. The installed summary and counts are copies, so they stay readable
// without the set.
struct ModsState {
    ModCatalog* catalog = nullptr;
    ModSet* would_be = nullptr;
    uint32_t would_be_generation = 0;
    int32_t would_be_scan = 0;
    std::string installed_summary;
    ModCounts installed_counts{};
    bool installed = false;
    int32_t install_count = 0;
    int32_t changed = 0;
    // Starts at -1, which no install count equals, so the first mods_changed call computes its
    // answer.
    int32_t changed_installs = -1;
    uint32_t changed_generation = 0;
    int32_t changed_scan = 0;
};

ModsState g_mods;

const char* setting_text(const char* key) { return settings_find_descriptor(key) ? settings_get_string(key) : ""; }

// Scans on first use and keeps the result until mods_rescan or mods_shutdown, so files changed in
// the folder go unnoticed until a rescan.
ModCatalog* catalog() {
    if (!g_mods.catalog) g_mods.catalog = mods_or_out_of_memory([] { return mods_scan(mods_dir()); });
    return g_mods.catalog;
}

// The pointer is borrowed: after a setting is written or the folder rescanned, the next call
// releases this set and makes another. Do not keep it across such a change.
ModSet* would_be() {
    ModCatalog* current = catalog();
    const uint32_t generation = settings_generation();
    if (g_mods.would_be && g_mods.would_be_generation == generation && g_mods.would_be_scan == current->scan_number)
        return g_mods.would_be;
    mods_set_release(g_mods.would_be);
    const ModsResolveQuiet quiet;
    // Passes 1 where mods_load passes mods_on(), so the list shows what the mods would do even
    // while mods are switched off.
    g_mods.would_be = mods_or_out_of_memory(
        [&] { return mods_resolve(current, setting_text(kOrderKey), setting_text(kDisabledKey), 1); });
    g_mods.would_be_generation = generation;
    g_mods.would_be_scan = current->scan_number;
    return g_mods.would_be;
}

std::string summary(const ModSet* set) {
    char text[kModsSummaryBytes];
    mods_summary_text(set, text, sizeof text);
    return text;
}

// The names may point into the would-be set: they are copied into value before the setting
// changes, so nothing reads them once that set is out of date.
void write_names(const char* key, const std::vector<const char*>& names) {
    char value[kModsSettingValueMax + 1];
    if (!mods_join_names(names.data(), static_cast<int32_t>(names.size()), value, sizeof value))
        std::fprintf(stderr, "[mods] too many mods for one setting value (%zu bytes at most)\n",
                     kModsSettingValueMax);
    settings_set_string(key, value);
}

// Gathers, for each of the three stories, the number of new missions and their key hashes in the
// set about to be installed. A null set passes null data. A refusal leaves its reason in text.
bool mission_position_allows(const ModSet* set, char* text, size_t text_size) {
    int32_t counts[3] = {};
    uint64_t hashes[3][kNewMissionsMax] = {};
    for (int32_t story = 0; story < 3; ++story)
        counts[story] = new_mission_key_hashes(set ? set->data.get() : nullptr, story, hashes[story]);
    return mods_apply_mission_check(counts, hashes, text, text_size) != 0;
}

}  // namespace

// A missing descriptor counts as on, so a build that does not register the setting still loads
// mods.
bool mods_on() { return !settings_find_descriptor(kEnabledKey) || settings_get_int(kEnabledKey) != 0; }

// Stops at the first name that does not fit and returns false, with the names before it whole in
// out. For "a" and "bc" the second needs 3 bytes with its bar: size 5 gives "a|bc", size 4 gives
// false and "a".
bool mods_join_names(const char* const* names, int32_t count, char* out, size_t size) {
    if (!out || !size) return false;
    out[0] = '\0';
    const size_t limit = std::min(size - 1, kModsSettingValueMax);
    size_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t length = std::strlen(names[i]) + (i ? 1 : 0);
        if (used + length > limit) return false;
        std::snprintf(out + used, size - used, "%s%s", i ? "|" : "", names[i]);
        used += length;
    }
    return true;
}

// The game data and the overlay callbacks are set up before mods_load, which installs over them. A
// self test run leaves before that, so the catalog stays unscanned unless a later call asks for
// it.
void mods_init(bool self_test) {
    trace_level(kTraceMods);
    gamedata_init_once();
    mods_overlay_callbacks_install();
    if (self_test) {
        std::printf("[mods] self test run: the mods folder is not read\n");
        return;
    }
    // Without a text buffer the mission check is not made, which suits the start, when no mission
    // is being played.
    if (mods_on()) mods_load(nullptr, 0);
    else std::printf("[mods] off (--no-mods, PORT_MODS=0 or mods.enabled): the game runs as on the disc\n");
}

// Releases the would-be set before the count is printed, so what is still counted is held
// elsewhere, such as by the install.
void mods_shutdown() {
    mods_set_release(g_mods.would_be);
    g_mods.would_be = nullptr;
    mods_catalog_free(g_mods.catalog);
    g_mods.catalog = nullptr;
    if (trace_level(kTraceMods) >= 1) std::printf("[mods] shut down; %d mod set(s) in memory\n", mods_sets_alive());
}

// Returns 0 only when the mission check refuses; the installed set and its saved summary are then
// left as they were. The check needs somewhere to write its reason, so it runs only when text has
// room.
int mods_load(char* text, size_t text_size) {
    if (text && text_size) text[0] = '\0';
    ModCatalog* current = catalog();
    // An Apply must not take away the mission being played, whether or not a set was
    // installed before: mods turned on in play change the missions as much. The check comes
    // before the set is made, so that a refused Apply builds nothing.
    struct Check {
        char* text;
        size_t size;
        bool refused;
    } check{text, text_size, false};
    // Captures nothing, so that it can become a plain function pointer; its state travels through
    // context. The unary plus at the call forces that conversion, which the choice between it and
    // nullptr needs.
    const auto allows = [](const ModSet* s, void* context) {
        auto& c = *static_cast<Check*>(context);
        c.refused = !mission_position_allows(s, c.text, c.size);
        return !c.refused;
    };
    ModSet* set = mods_or_out_of_memory([&] {
        return mods_resolve_checked(current, setting_text(kOrderKey), setting_text(kDisabledKey), mods_on() ? 1 : 0,
                                    text && text_size ? +allows : nullptr, &check);
    });
    if (check.refused) {
        std::printf("[mods] %s\n", text);
        mods_set_release(set);
        return 0;
    }
    // Applying the choice in force again installs the same set, not a copy.
    if (ModSet* same = mods_installed_set_like(set)) {
        mods_set_release(set);
        set = same;
        // The hold pairs with the release at the end of the function. Without it that release
        // would give up the reference the install already has.
        mods_set_hold(set);
    }
    mods_install(set);
    // Saved while this function still holds the set. mods_changed later compares the text with a
    // fresh summary.
    g_mods.installed_summary = summary(set);
    mods_get_counts(set, &g_mods.installed_counts);
    g_mods.installed = true;
    // Makes the cached answer of mods_changed out of date, even when the same set was installed
    // again.
    ++g_mods.install_count;
    mods_install_summary(set, current);
    mods_set_release(set);  // the install holds it from now on
    if (text && text_size && text[0] != '\0') std::printf("[mods] applied: %s\n", text);
    return 1;
}

// Supplies a buffer of its own when the caller wants no text, because mods_load skips the mission
// check without one.
int mods_apply(char* text, size_t text_size) {
    char own[kModsApplyTextBytes];
    return text ? mods_load(text, text_size) : mods_load(own, sizeof own);
}

int32_t mods_count() { return static_cast<int32_t>(would_be()->mods.size()); }

namespace {

// What an enabled mod makes beyond its files/ folder: the archives and records of its new
// stages and arenas, its props, its new missions' scripts. They are counted in the mod's row
// as the installed counts count them, so that the rows add up to the page's top line.
void add_made_files(const ModSet& set, int32_t n, const ModRecord& record, ModInfo* out) {
    // The closing slash keeps the prefix exact: a source under "files2/" is not taken for one
    // under "files/". A source with this prefix is left out here.
    const std::string own = record.folder_path + "/files/";
    const auto made = [&](int32_t mod, const std::string& source) {
        return mod == n && source.compare(0, own.size(), own) != 0;
    };
    for (const FileOverride& file : set.files) out->whole_files += made(file.mod, file.source);
    for (const ArchiveOverrides& archive : set.archives)
        for (const RecordOverride& r : archive.records) out->records += made(r.mod, r.source);
}

}  // namespace

// n is a position in the resolved order, not in the catalog; catalog_index leads from one to the
// other. A disabled mod keeps the counts mod_info_fill gave it.
int mods_get_info(int32_t n, ModInfo* out) {
    const ModSet* set = would_be();
    if (!out || n < 0 || n >= static_cast<int32_t>(set->mods.size())) return 0;
    const ModSetMod& mod = set->mods[n];
    mod_info_fill(g_mods.catalog->mods[mod.catalog_index], out);
    if (mod.enabled) {
        add_made_files(*set, n, g_mods.catalog->mods[mod.catalog_index], out);
        // The row counts what the set uses of the mod, as the page's top line counts the set:
        // a mission another mod replaces, a member a later mod sets, are the other mod's.
        const int32_t written = out->table_edits + out->text_edits;
        moddata_counts_of_mod(set->data.get(), n, &out->table_edits, &out->text_edits);
        out->unused_edits = std::max(0, written - out->table_edits - out->text_edits);
    }
    out->enabled = mod.enabled;
    out->winning_changes = mod.winning_changes;
    // Adds the messages of the resolve to those of the scan, the same total that mods_get_message
    // numbers through.
    for (const ModSetMessage& m : set->messages) {
        if (m.mod != n) continue;
        ++out->message_count;
        out->refused += m.severity == kModRefused;
        out->warnings += m.severity == kModWarning;
    }
    return 1;
}

// One numbering covers two lists, the scan's messages first. With two scanned messages, m = 2 is
// message 0 of the set. Messages of the set have no paths, so the list is cleared up front.
int mods_get_message(int32_t n, int32_t m, int32_t* severity, char* text, size_t text_size,
                     std::vector<TextSpan>* paths) {
    const ModSet* set = would_be();
    if (paths) paths->clear();
    if (n < 0 || n >= static_cast<int32_t>(set->mods.size()) || m < 0) return 0;
    const int32_t c = set->mods[n].catalog_index;
    const int32_t scanned = static_cast<int32_t>(g_mods.catalog->mods[c].messages.size());
    if (m < scanned) {
        if (paths) *paths = *mods_catalog_message_paths(g_mods.catalog, c, m);
        return mods_catalog_message(g_mods.catalog, c, m, severity, text, text_size);
    }
    return mods_message_get(set, n, m - scanned, severity, text, text_size);
}

// Writes the whole disabled list anew from the set, so a name in the old setting that the set does
// not list is dropped. The change shows in the would-be set at its next use and in the game after
// an apply.
void mods_set_enabled(int32_t n, bool on) {
    const ModSet* set = would_be();
    if (n < 0 || n >= static_cast<int32_t>(set->mods.size())) return;
    std::vector<const char*> names;
    for (int32_t i = 0; i < static_cast<int32_t>(set->mods.size()); ++i) {
        const bool enabled = i == n ? on : set->mods[i].enabled != 0;
        if (!enabled) names.push_back(set->mods[i].folder_name.c_str());
    }
    write_names(kDisabledKey, names);
}

// Swaps two places instead of shifting the mods between them: moving a by 2 in a, b, c gives c, b,
// a. For a step of 1 the two are the same. A target outside the list is ignored.
void mods_move(int32_t n, int32_t offset) {
    const ModSet* set = would_be();
    const int32_t count = static_cast<int32_t>(set->mods.size());
    if (offset == 0 || n < 0 || n >= count || n + offset < 0 || n + offset >= count) return;
    std::vector<const char*> names;
    for (const ModSetMod& mod : set->mods) names.push_back(mod.folder_name.c_str());
    std::swap(names[n], names[n + offset]);
    write_names(kOrderKey, names);
}

void mods_reset_order() { settings_set_string(kOrderKey, ""); }

int mods_pending_conflict(int32_t n, char* text, size_t text_size) {
    return mods_conflict_get(would_be(), n, text, text_size);
}

// Resolving is costly for something asked often, so the answer is kept until an install, a setting
// or a scan changes.
int mods_changed() {
    ModCatalog* current = catalog();
    const uint32_t generation = settings_generation();
    if (g_mods.changed_installs == g_mods.install_count && g_mods.changed_generation == generation &&
        g_mods.changed_scan == current->scan_number)
        return g_mods.changed;
    if (g_mods.installed) {
        const ModsResolveQuiet quiet;
        // Resolves again instead of using would_be(), because here a switched-off mods setting has
        // to count as a difference.
        ModSet* set = mods_or_out_of_memory([&] {
            return mods_resolve(current, setting_text(kOrderKey), setting_text(kDisabledKey), mods_on() ? 1 : 0);
        });
        // Compares summary texts, so two choices with the same summary count as unchanged.
        g_mods.changed = summary(set) != g_mods.installed_summary ? 1 : 0;
        mods_set_release(set);
    } else {
        // Nothing has been installed yet, so any mod found counts as a change, provided mods are
        // on. While they are off, the set is not resolved at all.
        g_mods.changed = mods_on() && !would_be()->mods.empty() ? 1 : 0;
    }
    g_mods.changed_installs = g_mods.install_count;
    g_mods.changed_generation = generation;
    g_mods.changed_scan = current->scan_number;
    return g_mods.changed;
}

int mods_installed_counts(ModCounts* out) {
    if (!out || !g_mods.installed) return 0;
    *out = g_mods.installed_counts;
    return 1;
}

// Frees the old catalog at once, so pointers into it end here. The new scan number is what tells
// would_be and mods_changed to work again.
void mods_rescan() {
    mods_catalog_free(g_mods.catalog);
    g_mods.catalog = nullptr;
    ModCatalog* current = catalog();
    std::printf("[mods] rescanned %s: %d mod(s)\n", current->folder.c_str(), mods_catalog_count(current));
}

int mods_off_for_run() {
    if (mods_on()) return 0;
    return settings_is_run_only(kEnabledKey) ? 1 : 0;
}

void mods_folder_url(const char* final_path, char* out, size_t size) {
    if (!out || !size) return;
    std::string url = "file://";
    if (final_path[0] != '/') url += '/';
    for (const char* p = final_path; *p; ++p) {
        // Unsigned, so that a byte of a UTF-8 name prints as two hex digits; a negative char would
        // be widened and print as eight.
        const unsigned char c = static_cast<unsigned char>(*p);
        char piece[4] = {static_cast<char>(c), 0};
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::strchr("-./:_~", c);
        if (!plain) std::snprintf(piece, sizeof piece, "%%%02X", c);
        // Stops before a piece that would pass the limit, so an escape is never cut in half.
        if (url.size() + std::strlen(piece) > kModsUrlMax) break;
        url += piece;
    }
    std::snprintf(out, size, "%s", url.c_str());
}

int mods_open_folder() {
    const char* folder = mods_dir();
    // Made first, so that a player without a mods folder gets one to open and the path can be
    // resolved. If it cannot, the folder is used as given.
    os_make_dirs(folder);
    std::string final_path;
    if (!os_real_path(folder, final_path)) final_path = folder;
    char url[kModsUrlMax + 1];
    mods_folder_url(final_path.c_str(), url, sizeof url);
    if (trace_level(kTraceMods) >= 1) std::printf("[mods] opening %s\n", url);
    return SDL_OpenURL(url) ? 1 : 0;
}
