/*
 * Builds one resolved mod set from a scanned catalog, the order text and the disabled list.
 * mods_resolve_checked puts the mods in load order, notes what disabled requirements cost, gathers
 * whole files and archive records, and merges the data entries. From the merged data it then
 * derives files, scenery, props and routes, each step reading what earlier ones left in the set,
 * so their order matters. Mods are known by two numbers, the catalog index and the position in the
 * set, and most helpers take the latter. Refusals and conflicts are collected in the set as texts.
 * Holders share the finished set by count, and the last release frees it.
 */
#include "port/src/mods/mod_set.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/base/text_copy.h"
#include "platform/base/trace_channels.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/mission_teams.h"
#include "port/src/mods/new_missions.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/src/mods/new_stage_files.h"
#include "port/src/mods/port_arenas.h"
#include "port/src/mods/port_stages.h"
#include "port/src/mods/printable_text.h"
#include "port/src/mods/props.h"
#include "port/src/mods/stage_terrain.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/system/os_services.h"

namespace {

// Raised when a set is made and lowered when the last hold on it goes. Nothing else is published
// through this number, so relaxed order is enough.
std::atomic<int32_t> g_sets_alive{0};

// Caps the chain of folder names before it goes into a conflict, whose buffer is of fixed size and
// must also take the words that follow the chain.
constexpr size_t kCycleTextMax = 599;
constexpr size_t kArenaListMax = 199;
// One letter, two digits and the four characters of ".lsc".
constexpr size_t kMissionScriptNameChars = 7;
constexpr size_t kNewArenaArchiveBytes = 32;

void copy_text(char* out, size_t size, const std::string& text) { platform::copy_text(out, size, text.c_str()); }

// Text of nothing but spaces gives an empty string: the first loop stops at the end and the second
// has nothing left to take. The casts matter because std::isspace is undefined for negative char
// values, which bytes above 127 can be.
std::string trim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return text.substr(a, b - a);
}

// Compares with mods_name_equal, as the matching of the order list does, so both settings accept
// the same spellings of a folder name.
bool listed(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (mods_name_equal(n, name)) return true;
    return false;
}

// Depth-first over the requires entries, so that every mod loads after what it
// requires; a cycle is broken where it closes, by the preliminary order.
struct OrderSearch {
    const ModCatalog& catalog;
    ModSet& set;
    std::vector<uint8_t> state;        // 0 new, 1 open, 2 finished
    // The chain of mods being visited, from the one the search started at to the current one. A
    // mod is on it exactly while its state is 1.
    std::vector<int32_t> open_path;
    // Catalog indices in load order. A mod is appended when its visit ends, after those of its
    // requirements that could be visited.
    std::vector<int32_t> order;

    // Call it for a mod in state 0. With A requiring B and B requiring C, visiting A goes down to
    // C first and leaves the order C, B, A.
    void visit(int32_t mod) {
        state[mod] = 1;
        open_path.push_back(mod);
        const ModRecord& record = catalog.mods[mod];
        for (int32_t required : record.requires_index) {
            // A negative index leads to no catalog mod, and a finished one already has its place
            // in the order.
            if (required < 0 || state[required] == 2) continue;
            // An open requirement is still waiting for this mod, so following it would recurse
            // without end. It is on open_path, and the path from there on is the cycle. If A and B
            // require each other and the search began at A, the text reads "A" -> "B" -> "A", and
            // B ends up before A.
            if (state[required] == 1) {
                std::string cycle;
                const auto from = std::find(open_path.begin(), open_path.end(), required);
                for (auto it = from; it != open_path.end(); ++it)
                    cycle += "\"" + catalog.mods[*it].folder_name + "\" -> ";
                cycle += "\"" + catalog.mods[required].folder_name + "\"";
                cycle = mods_cut(cycle, kCycleTextMax);
                mods_set_conflict(&set,
                                  "requires: a cycle (%s): \"%s\" loads before \"%s\", which it requires (the cycle "
                                  "is broken there, by the load order)",
                                  cycle.c_str(), record.folder_name.c_str(), catalog.mods[required].folder_name.c_str());
                continue;
            }
            visit(required);
        }
        open_path.pop_back();
        state[mod] = 2;
        order.push_back(mod);
    }
};

// The arena ids of a mask, joined by ", ".
std::string arena_list(uint64_t mask) {
    std::string list;
    // The one is shifted as a 64-bit value, since ids may lie above bit 31. A mask of 0x9 gives
    // "0, 3".
    for (int32_t a = 0; a < kArenaIdCount; ++a)
        if (mask & (uint64_t{1} << a)) list += (list.empty() ? "" : ", ") + std::to_string(a);
    return mods_cut(list, kArenaListMax);
}

// The note of an entry of `mod` that uses what `owner` adds (`what`: "stage 27"; set indices),
// empty when `owner` is the mod itself or one it requires: what its requires lack, and the line
// to add. Every kind of entry that names another mod's place or mission is held by this one check.
std::string unrequired_note(const ModSet& set, const ModCatalog& catalog, int32_t mod, int32_t owner,
                            const std::string& what) {
    // An entry without an owner on either side has no requirement to lack.
    if (mod < 0 || owner < 0 || owner == mod) return "";
    const ModRecord& record = catalog.mods[static_cast<size_t>(set.mods[static_cast<size_t>(mod)].catalog_index)];
    // The arguments are positions in the set while requires_index holds catalog indices, so the
    // owner is translated before the search.
    const int32_t owner_index = set.mods[static_cast<size_t>(owner)].catalog_index;
    const auto& required = record.requires_index;
    if (std::find(required.begin(), required.end(), owner_index) != required.end()) return "";
    const std::string hint = mods_require_hint(record, set.mods[static_cast<size_t>(owner)].folder_name, what);
    return record.requires_missing.empty() ? hint : record.requires_missing + "; " + hint;
}

// What an entry that names what a disabled required mod gives is told with.
std::string disabled_note(const std::string& what, const std::string& required) {
    return "names " + what + ", which \"" + required + "\" defines: not loaded (the mod requires \"" + required +
           "\", which is disabled)";
}

// A mod's own new missions, as the game names them ("a24, a25"), from its own data.
std::string own_new_missions(const ModRecord& record) {
    std::string missions;
    if (!record.data) return missions;
    for (const ModDataEdit& edit : record.data->edits) {
        if (edit.kind != kEditMission || edit.mission_member != kMissionScript) continue;
        // The value packs the story and the slot as story * 256 + slot. 279 is story 1, slot 23,
        // and is shown as that story's letter followed by 24, as codes count from one.
        const int32_t story = static_cast<int32_t>(edit.value / 256), slot = static_cast<int32_t>(edit.value % 256);
        // Slots below the disc's count replace a mission that exists already and are not new ones.
        if (slot < mission_retail_count(story)) continue;
        char code[16];
        std::snprintf(code, sizeof code, "%s%c%02d", missions.empty() ? "" : ", ", mission_letter(story), slot + 1);
        missions += code;
    }
    return missions;
}

// For each requires entry of an enabled mod whose mod is disabled: the mod's files and data
// entries that name the arenas it gives are not loaded, each told; the arenas are answered
// as the mod's drop mask.
uint64_t drop_disabled_requires(ModSet& set, const ModCatalog& catalog, int32_t mod,
                                const std::vector<int32_t>& position) {
    const ModRecord& record = catalog.mods[set.mods[mod].catalog_index];
    uint64_t dropped = 0;
    // Each requires entry is handled by itself, so that the messages can name the mod that is
    // disabled and count only what that one costs.
    for (size_t k = 0; k < record.requires_index.size(); ++k) {
        const int32_t required = record.requires_index[k];
        // position turns the catalog index of the requirement into its place in the set, where the
        // enabled flag is.
        if (required < 0 || set.mods[position[required]].enabled) continue;
        uint64_t mask = 0;
        // arena_provider counts requires entries from one, so a zero matches no entry. If arenas 3
        // and 5 hold 1, the first entry (k = 0) gets the mask 0x28.
        for (int32_t a = 0; a < kArenaIdCount; ++a)
            if (static_cast<size_t>(record.arena_provider[a]) == k + 1) mask |= uint64_t{1} << a;
        struct Entry {
            std::string label;
            uint64_t arenas;
            std::string cost;
        };
        std::vector<Entry> entries;
        for (const ModFileEntry& file : record.files)
            if (file.arena_mask & mask) entries.push_back({"files/" + file.relative_name, file.arena_mask & mask, {}});
        if (record.data) {
            // An entry may make several edits (an array): it is told and counted once. A prop is
            // one thing of several entries (asset, pos, ...): it is told once, at its first line.
            const ModDataEdit* last = nullptr;
            // The entry is kept as an index because the vector of entries may move its elements
            // while it grows. The edit can be a pointer, as the record's own list is not changed
            // here.
            struct Prop {
                std::string key;  // its file and section
                size_t entry;
                const ModDataEdit* first;
            };
            std::vector<Prop> props;
            for (const ModDataEdit& edit : record.data->edits) {
                const uint64_t used = edit.arena_mask & mask;
                // Neighbouring edits from the same line that use the same dropped arenas are one
                // entry of the mod's file, such as the elements of an array.
                const bool same_entry = last && last->file == edit.file && last->line == edit.line &&
                                        (last->arena_mask & mask) == used;
                // Set before the skip below, so that a third or later edit of one line still
                // compares with its predecessor. An edit that uses none of the arenas ends the
                // run.
                last = used ? &edit : nullptr;
                if (!used || same_entry) continue;
                std::string name = moddata_edit_name(edit);
                // The part after the last dot is the prop's single setting; what is left names the
                // prop. The file goes into the key too, so equal section names in two files stay
                // two props.
                if (edit.kind == kEditProps && name.rfind('.') != std::string::npos) {
                    name.resize(name.rfind('.'));
                    const std::string prop = edit.file + "|" + name;
                    const auto told =
                        std::find_if(props.begin(), props.end(), [&](const Prop& p) { return p.key == prop; });
                    if (told != props.end()) {
                        // A later setting of a known prop adds no entry: its arenas join those of
                        // the first, and the lowest line seen is kept for the label.
                        entries[told->entry].arenas |= used;
                        if (edit.line < told->first->line) told->first = &edit;
                        continue;
                    }
                    props.push_back({prop, entries.size(), &edit});
                }
                char label[kModMessageMax + 1];
                std::snprintf(label, sizeof label, "data/%s line %d: %s", edit.file.c_str(), edit.line, name.c_str());
                entries.push_back({label, used, moddata_refusal_cost(edit)});
            }
            // Labels of props are written again here because a later edit in the list can have a
            // lower line than the one that made the entry. Each edit kept as first has passed the
            // test for a dot, so the cut at rfind has a place to cut.
            for (const Prop& prop : props) {
                std::string name = moddata_edit_name(*prop.first);
                name.resize(name.rfind('.'));
                char label[kModMessageMax + 1];
                std::snprintf(label, sizeof label, "data/%s line %d: %s", prop.first->file.c_str(), prop.first->line,
                              name.c_str());
                entries[prop.entry].label = label;
            }
        }
        const char* name = record.requires_list[k].c_str();
        const int32_t n = static_cast<int32_t>(entries.size());
        // The mod gets one summary message per disabled requirement: a warning with the number of
        // lost entries, a warning that its new missions depend on the other mod's, or a plain note
        // when nothing is lost. The refusals of the single entries follow it.
        if (n > 0)
            mods_set_message(&set, mod, kModWarning,
                             "requires \"%s\", which is disabled: %d entr%s that name its arenas %s not loaded", name,
                             n, n == 1 ? "y" : "ies", n == 1 ? "is" : "are");
        else if (const std::string missions = own_new_missions(record); !missions.empty())
            mods_set_message(&set, mod, kModWarning,
                             "requires \"%s\", which is disabled: no entry of this mod names an arena it gives, but "
                             "its new missions (%s) come after those \"%s\" adds and are not added without them",
                             name, missions.c_str(), name);
        else
            mods_set_message(&set, mod, kModNote,
                             "requires \"%s\", which is disabled; no entry of this mod names an arena it gives", name);
        for (const Entry& entry : entries)
            mods_set_message(&set, mod, kModRefused, "%s: %s%s", entry.label.c_str(),
                             disabled_note("arena " + arena_list(entry.arenas), name).c_str(), entry.cost.c_str());
        // Props and arrays were folded into one entry each above, so the total agrees with the
        // number of refusals told.
        set.refused += n;
        // Masks of several disabled requirements add up. The caller leaves out a file or data
        // entry that touches any of these arenas.
        dropped |= mask;
    }
    return dropped;
}

// The row has character arrays of fixed size, so each text is copied with the size of its own
// field as the limit.
void fill_row(const ModRecord& record, ModInfoRow* row) {
    copy_text(row->folder, sizeof row->folder, record.folder_name);
    // The manifest's lines are split at tabs: a tab or a control byte of mod.ini is shown as \xNN.
    copy_text(row->name, sizeof row->name, printable_text(record.name));
    copy_text(row->version, sizeof row->version, printable_text(record.version));
    copy_text(row->folder_path, sizeof row->folder_path, record.folder_path);
}

// Called in load order, so the file given last wins. A path has one entry here: a second file for
// it overwrites the first in place, and the conflict tells whether it came from the same mod or
// another.
void add_whole_file(ModSet& set, int32_t mod, const ModFileEntry& file) {
    ModSetMod& owner = set.mods[mod];
    auto it = std::find_if(set.files.begin(), set.files.end(),
                           [&](const FileOverride& o) { return o.disc_path == file.disc_path; });
    if (it != set.files.end()) {
        if (it->mod == mod)
            mods_set_conflict(&set, "%s: \"%s\" has two files of that name; the last in alphabetical order is used",
                              file.relative_name.c_str(), owner.folder_name.c_str());
        else
            mods_set_conflict(&set, "%s: \"%s\" replaces \"%s\"", file.relative_name.c_str(),
                              owner.folder_name.c_str(), set.mods[it->mod].folder_name.c_str());
        // The loser gives up its count before the winner gains one below. When one mod has two
        // files for the path the two steps cancel, and it still counts once.
        --set.mods[it->mod].winning_changes;
    } else {
        it = set.files.insert(set.files.end(), FileOverride{});
    }
    *it = FileOverride{file.disc_path, file.relative_name, file.host_path, file.size, mod, file.root, {}};
    ++owner.winning_changes;
    // A whole file replaces what was gathered for single records of the same archive. Records
    // added after this call are still taken, so a mod later in the order can change a record of
    // the replaced archive.
    auto archive = std::find_if(set.archives.begin(), set.archives.end(),
                                [&](const ArchiveOverrides& a) { return a.archive_path == file.disc_path; });
    if (archive != set.archives.end() && !archive->records.empty()) {
        mods_set_conflict(&set, "%s: \"%s\" replaces the whole file, so %d record(s) of earlier mods in it are not used",
                          file.relative_name.c_str(), owner.folder_name.c_str(),
                          static_cast<int32_t>(archive->records.size()));
        for (const RecordOverride& r : archive->records) --set.mods[r.mod].winning_changes;
        // The emptied archive stays in the list, where add_record may fill it again;
        // finish_archives removes it if nothing does.
        archive->records.clear();
    }
}

// Finds or makes the archive's entry, then finds or makes the record in it. As with whole files
// the last one added wins, and the count of winning changes moves from the loser to the winner.
void add_record(ModSet& set, int32_t mod, const ModFileEntry& file) {
    ModSetMod& owner = set.mods[mod];
    auto archive = std::find_if(set.archives.begin(), set.archives.end(),
                                [&](const ArchiveOverrides& a) { return a.archive_path == file.disc_path; });
    if (archive == set.archives.end()) {
        // The iterator is taken from the insert, since growing the vector may move its elements
        // and void the one from the search.
        archive = set.archives.insert(set.archives.end(), ArchiveOverrides{});
        archive->archive_path = file.disc_path;
        archive->archive = file.archive;
    }
    auto it = std::find_if(archive->records.begin(), archive->records.end(),
                           [&](const RecordOverride& r) { return r.record == file.record; });
    if (it != archive->records.end()) {
        const char* path = file.archive ? file.archive->path : file.disc_path.c_str();
        if (it->mod == mod)
            mods_set_conflict(&set, "%s record %u: \"%s\" has more than one file for it; the last in alphabetical order is used",
                              path, file.record, owner.folder_name.c_str());
        else
            mods_set_conflict(&set, "%s record %u: \"%s\" replaces \"%s\"", path, file.record,
                              owner.folder_name.c_str(), set.mods[it->mod].folder_name.c_str());
        --set.mods[it->mod].winning_changes;
    } else {
        it = archive->records.insert(archive->records.end(), RecordOverride{});
    }
    *it = RecordOverride{file.record, file.record_offset, file.record_room, file.size, file.host_path, 0, mod, file.root};
    ++owner.winning_changes;
}

// The folder a mod's files must still lie inside when they are opened.
std::string mod_root(const ModSet& set, const ModCatalog& catalog, int32_t mod) {
    std::string root;
    // An empty root is returned for an entry that belongs to no mod and for a folder whose real
    // path cannot be found.
    if (mod < 0 || !os_real_path(catalog.mods[set.mods[mod].catalog_index].folder_path.c_str(), root)) return "";
    return root;
}

// The text goes through "%s" because it may hold names from mods, and a percent sign in one would
// otherwise be read as a format.
void merge_conflict(void* context, const char* text) { mods_set_conflict(static_cast<ModSet*>(context), "%s", text); }

// A new monster's own model or picture is served where the game looks for it; a files/
// file at that path gives way, with one conflict naming both mods.
void add_new_monster_file(ModSet& set, const ModCatalog& catalog, const NewMonsterDef& monster, int picture) {
    const std::string& source = picture ? monster.picture_path : monster.model_path;
    const uint64_t size = picture ? monster.picture_size : monster.model_size;
    char asset[kNewMonsterAssetPathBytes];
    char normal[kAssetPathChars];
    // Nothing is added when the monster names no file for this part, when the file is empty, or
    // when no usable asset path comes out for its id.
    if (source.empty() || size == 0 || !newmon_asset_path(monster.id, picture, asset, sizeof asset) ||
        asset_path_normalize(asset, normal, sizeof normal) == 0)
        return;
    for (FileOverride& file : set.files) {
        if (file.disc_path != normal) continue;
        mods_set_conflict(&set, "%s: new_monster.%s of \"%s\" replaces the file \"%s\" put there", asset,
                          monster.key.c_str(), monster.mod_name.c_str(),
                          file.mod >= 0 ? set.mods[file.mod].folder_name.c_str() : "?");
        if (file.mod >= 0) --set.mods[file.mod].winning_changes;
        // Without its path the old entry no longer answers a lookup of this asset. It stays in the
        // vector, so the loop over the files goes on undisturbed.
        file.disc_path.clear();
    }
    set.files.push_back(FileOverride{normal, asset, source, size, monster.mod, mod_root(set, catalog, monster.mod), {}});
    ++set.mods[monster.mod].winning_changes;
}

// Runs after new_monsters_resolve, for each monster that belongs to a mod; the others are skipped
// because the owner is used as an index into the set's mods. The last argument picks the model (0)
// or the picture (1).
void add_new_monster_files(ModSet& set, const ModCatalog& catalog) {
    for (int32_t n = 0; n < new_monsters_count(set.data.get()); ++n) {
        const NewMonsterDef& monster = *new_monster_get(set.data.get(), n);
        if (monster.mod < 0) continue;
        add_new_monster_file(set, catalog, monster, 0);
        add_new_monster_file(set, catalog, monster, 1);
    }
}

// "a01.lsc": a story's mission letter, two digits and the script's extension.
bool is_mission_script_name(const std::string& disc_path) {
    const size_t slash = disc_path.rfind('/');
    const std::string name = disc_path.substr(slash == std::string::npos ? 0 : slash + 1);
    // The exact length is tested first, so the characters read below exist. "a01.lsc" passes and
    // "a1.lsc" is already out here.
    if (name.size() != kMissionScriptNameChars) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    // std::strchr also finds the terminating zero of the string it searches, so a zero byte has to
    // be ruled out by itself.
    return letter != '\0' && std::strchr("avl", letter) && std::isdigit(static_cast<unsigned char>(name[1])) &&
           std::isdigit(static_cast<unsigned char>(name[2])) && mods_name_equal(name.substr(3), ".lsc");
}

// A mod's mission scripts name its own lines by the numbers it gave them; the
// merge may have moved those lines, so the scripts are served renumbered.
void renumber_mission_scripts(ModSet& set) {
    for (FileOverride& file : set.files) {
        // Only a file of the exact script size that is still on the host is looked at. Entries
        // that already have bytes in memory are left as they are.
        if (file.size != kMissionScriptBytes || !file.bytes.empty() || !is_mission_script_name(file.disc_path)) continue;
        std::string bytes;
        // A script that cannot be read now keeps its entry unchanged, with the host file as its
        // source.
        if (!mod_file_load(file.root.c_str(), file.source.c_str(), file.size, bytes)) continue;
        std::vector<uint8_t> script(bytes.begin(), bytes.end());
        const int32_t changed = moddata_renumber_script(set.data.get(), file.mod, script.data(), script.size());
        if (changed == 0) continue;
        // From here the entry carries the changed copy, and its bytes come before the host file. A
        // script without changed ids keeps no copy in memory.
        file.bytes = std::move(script);
        if (trace_level(kTraceMods) >= 1 && !mods_resolve_quiet())
            std::printf("[mods] %s of \"%s\": %d text id(s) renumbered\n", file.label.c_str(),
                        set.mods[file.mod].folder_name.c_str(), changed);
    }
}

// Each new mission's script is served at the name the game loads it by.
void add_mission_scripts(ModSet& set, const ModCatalog& catalog) {
    for (int32_t story = 0; story < kStoryCount; ++story) {
        const int32_t retail = mission_retail_count(story);
        // This call passes merge_conflict, so the conflicts of the new missions are told here.
        // build_routes asks for the same count with null callbacks and does not repeat them.
        const int32_t count = new_missions_count(set.data.get(), story, merge_conflict, &set);
        for (int32_t j = 0; j < count; ++j) {
            int32_t mod = -1;
            // New missions are numbered on from the disc's. If story 0 has 23 of its own, the
            // first new one is looked up as "mission.0.23.script", and the entry found gives both
            // the file and the mod it came from.
            const int32_t slot = moddata_index_slot(
                set.data.get(), ("mission." + std::to_string(story) + "." + std::to_string(retail + j) + ".script").c_str());
            const ModDataEdit* script = moddata_item(set.data.get(), set.data->index[static_cast<size_t>(slot)], &mod, nullptr);
            char disc_path[kNewMissionPathBytes];
            new_mission_script_path(story, retail + j, disc_path, sizeof disc_path);
            std::string root;
            // Without a real folder there is no root to hold the file to, so the script is not
            // served.
            if (!os_real_path(catalog.mods[set.mods[mod].catalog_index].folder_path.c_str(), root)) continue;
            FileOverride served{disc_path, script->path, script->text, static_cast<uint64_t>(kMissionScriptBytes),
                                mod, root, {}};
            auto it = std::find_if(set.files.begin(), set.files.end(),
                                   [&](const FileOverride& o) { return o.disc_path == disc_path; });
            if (it == set.files.end()) {
                set.files.push_back(std::move(served));
                continue;
            }
            mods_set_conflict(&set, "%s: the new mission of \"%s\" replaces the file \"%s\" put there", disc_path,
                              set.mods[mod].folder_name.c_str(),
                              it->mod >= 0 ? set.mods[it->mod].folder_name.c_str() : "?");
            // The replaced file stops counting for its mod. The new entry takes over its place in
            // the list, so the path keeps a single owner.
            if (it->mod >= 0) --set.mods[it->mod].winning_changes;
            *it = std::move(served);
        }
    }
}

// New arenas: their scenery, and for arenas past the disc's an archive of their own
// (32 zero bytes) that the scenery records grow.
void add_new_arena_files(ModSet& set, const ModCatalog& catalog) {
    // Collecting with merge_conflict tells the conflicts between new arenas once; the later
    // lookups in new_arena_of pass null and stay silent.
    const int32_t count = new_arenas_collect(set.data.get(), merge_conflict, &set);
    for (int32_t n = 0; n < count; ++n) {
        const NewArena& arena = *new_arena_get(set.data.get(), n);
        char path[kSceneArchivePathBytes];
        std::snprintf(path, sizeof path, "Model/BATTLE%02d.MRG", arena.id);
        mods_add_scenery(set, catalog, path, "new_arena." + std::to_string(arena.id), arena.pieces, arena.piece_mods,
                         arena.offsets);
        // An archive is made only for ids past the disc's, and only when the set has no whole file
        // at that path, which then serves as the base for the scenery records.
        if (arena.id >= kNewArenaFirst && mods_file_override_find(&set, path) == nullptr)
            mods_add_memory_file(&set, path, "(the new arena's archive)", std::vector<uint8_t>(kNewArenaArchiveBytes, 0),
                                 arena.mod);
    }
}

// Highest stage id that props_place_defined accepts without asking the installed mods.
constexpr int32_t kPropsRetailStageLast = 26;

// Takes the set itself as its context. A report without a mod becomes a conflict, as there is no
// mod to list it under; the others become messages of their mod.
void props_report(void* context, int32_t mod, int32_t severity, const char* text) {
    auto* set = static_cast<ModSet*>(context);
    if (mod < 0) mods_set_conflict(set, "%s", text);
    else mods_set_report(set, mod, severity, text);
    // A prop or group left out while the set is built counts in the set's summary like any other refusal.
    if (mod >= 0 && severity == kModRefused) ++set->refused;
}

// The new arena or stage `id` that an installed mod defines, or null.
const NewArena* new_arena_of(const ModData* data, int32_t id) {
    // The null callbacks keep this lookup from adding conflicts to the set each time it is asked.
    for (int32_t n = 0; n < new_arenas_collect(data, nullptr, nullptr); ++n)
        if (new_arena_get(data, n)->id == id) return new_arena_get(data, n);
    return nullptr;
}

// Same search over the new stages, also without reporting.
const NewStage* new_stage_of(const ModData* data, int32_t id) {
    for (int32_t n = 0; n < new_stages_collect(data, nullptr, nullptr); ++n)
        if (new_stage_get(data, n)->id == id) return new_stage_get(data, n);
    return nullptr;
}

// A disc arena (but the empty one) or stage, or one that an installed mod defines.
bool props_place_defined(const ModSet& set, int32_t kind, int32_t id) {
    if (kind == kPropsArena) return id < kArenaEmpty || new_arena_of(set.data.get(), id) != nullptr;
    // Stage 26 passes by its number alone; stage 27 needs an installed mod that defines it.
    return id <= kPropsRetailStageLast || new_stage_of(set.data.get(), id) != nullptr;
}

// The note that keeps `mod`'s props off new stage `id` when another mod that it does not require
// defines it (the data check holds this for arenas; stages are known only once the mods are merged).
std::string props_stage_unrequired(const ModSet& set, const ModCatalog& catalog, int32_t mod, int32_t id) {
    // A stage that no mod adds has no owner to require, so the note is empty for it.
    const NewStage* stage = new_stage_of(set.data.get(), id);
    return stage ? unrequired_note(set, catalog, mod, stage->mod, "stage " + std::to_string(id)) : "";
}

// The props step's sink and place check: the set, and each (mod, place kind, place id) whose
// props were refused.
struct PropsBuild {
    ModSet& set;
    const ModCatalog& catalog;
    // Filled by refuse_props_of_missing_places before the plan is built, and read by
    // props_build_usable while it is. It also keeps a second entry for the same place from being
    // refused again.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> refused;
};

// The plan builder passes one context to both of its callbacks, so this one takes the set out of
// PropsBuild and hands on the rest.
void props_build_report(void* context, int32_t mod, int32_t severity, const char* text) {
    props_report(&static_cast<PropsBuild*>(context)->set, mod, severity, text);
}

// True unless the same mod was refused at the same place. Another mod's props there are judged by
// their own key.
bool props_build_usable(void* context, int32_t mod, int32_t kind, int32_t id) {
    const auto& refused = static_cast<const PropsBuild*>(context)->refused;
    return std::find(refused.begin(), refused.end(), std::make_tuple(mod, kind, id)) == refused.end();
}

// Each mod's props of a place that no installed mod defines, or of a new stage of a mod it does
// not require: one refusal of that mod, at its first entry there, said with the other refusals
// before the summary.
void refuse_props_of_missing_places(PropsBuild& build) {
    // The callback is a lambda without captures, so what it needs comes in through the context
    // pointer. It is called for the props entries of the merged data.
    moddata_items_of_kind(
        build.set.data.get(), kEditProps,
        [](void* context, const ModDataEdit& e, int32_t mod, const char*) {
            auto& build = *static_cast<PropsBuild*>(context);
            const int32_t id = e.props_place_id;
            const auto key = std::make_tuple(mod, e.props_place_kind, id);
            // Only the first entry of a mod at a place gets past this test, which makes it the one
            // the message points to.
            if (mod < 0 || std::find(build.refused.begin(), build.refused.end(), key) != build.refused.end()) return;
            const bool defined = props_place_defined(build.set, e.props_place_kind, id);
            const std::string unrequired = defined && e.props_place_kind != kPropsArena
                                               ? props_stage_unrequired(build.set, build.catalog, mod, id)
                                               : "";
            if (defined && unrequired.empty()) return;
            // Recorded whichever message follows, as both reasons keep the mod's props out of the
            // plan.
            build.refused.push_back(key);
            const char* noun = e.props_place_kind == kPropsArena ? "arena" : "stage";
            const std::string at = moddata_edit_where(e);
            if (!unrequired.empty())
                mods_set_message(&build.set, mod, kModRefused,
                                 "%sprops.stage.%d: %s; the mod's props there are left out", at.c_str(), id,
                                 unrequired.c_str());
            else
                mods_set_message(&build.set, mod, kModRefused,
                                 "%sprops.%s.%d: no installed mod defines %s %d ([new_%s.%d]); the mod's props there "
                                 "are left out",
                                 at.c_str(), noun, id, noun, id, noun, id);
            // Adds one for the mod at this place, however many props entries it has there.
            ++build.set.refused;
        },
        &build);
}

// The placements a place's props start from: a new arena's or stage's scenery, or the
// disc's pieces with the records that files/ folders give them.
bool props_start_sources(ModSet& set, int32_t kind, int32_t id, const ArchiveOverrides* archive, SceneSource in[],
                         int32_t* like) {
    const bool arena = kind == kPropsArena;
    *like = arena ? id : 0;
    // Definitions by mods are asked first, so a disc arena that a mod defines anew starts from the
    // mod's scenery. In that case like becomes the arena the new one names as its model in place
    // of its own id.
    if (const NewArena* found = arena ? new_arena_of(set.data.get(), id) : nullptr) {
        for (int32_t i = 0; i < kSceneryPieces; ++i) {
            in[i].piece = found->pieces[i];
            in[i].mod = found->piece_mods[i];
        }
        *like = found->like;
        return true;
    }
    if (const NewStage* stage = arena ? nullptr : new_stage_of(set.data.get(), id)) {
        for (int32_t i = 0; i < kSceneryPieces; ++i) {
            in[i].piece = stage->pieces[i];
            in[i].mod = stage->piece_mods[i];
        }
        return true;
    }
    // Tells the caller to skip a place that neither the disc nor a mod has.
    if (!props_place_defined(set, kind, id)) return false;
    for (int32_t i = 0; i < kSceneryPieces; ++i) {
        char reference[32], message[300];
        // The reference is the kind of place, its id and the piece: piece 0 of arena 3 is
        // "battle:3:0". A piece whose reference does not resolve keeps the kind it had.
        std::snprintf(reference, sizeof reference, "%s:%d:%d", arena ? "battle" : "local", id, i);
        SceneryPiece& piece = in[i].piece;
        if (stage_asset_ref_resolve(reference, piece.archive, sizeof piece.archive, &piece.offset, &piece.size, message,
                                    sizeof message))
            piece.kind = kPieceDisc;
    }
    // With no gathered records the disc's pieces stand as they are.
    if (archive == nullptr) return true;
    for (const RecordOverride& r : archive->records) {
        // Records past the scenery pieces have no place in this array and are passed over.
        if (r.record >= static_cast<uint32_t>(kSceneryPieces)) continue;
        SceneSource& source = in[r.record];
        // Cleared first, so that no archive name or offset of the disc's piece is left beside the
        // override's values.
        source = SceneSource{};
        source.mod = r.mod;
        source.piece.size = static_cast<uint32_t>(r.size);
        // mods_add_scenery marks a piece taken from the disc with "disc:" before the archive path.
        // The five characters are skipped to get the path; any other source is a file on the host.
        if (r.source.rfind("disc:", 0) == 0) {
            source.piece.kind = kPieceDisc;
            std::snprintf(source.piece.archive, sizeof source.piece.archive, "%s", r.source.c_str() + 5);
            source.piece.offset = r.source_offset;
        } else {
            source.piece.kind = kPieceFile;
            source.piece.file = r.source;
        }
    }
    return true;
}

// Props: each place's groups take placements of its scene archive, whose records are laid out anew.
void add_props_records(ModSet& set, const ModCatalog& catalog) {
    PropsBuild build{set, catalog, {}};
    // Must come before the plan is built, since the builder asks props_build_usable about the
    // refused places.
    refuse_props_of_missing_places(build);
    auto plan = std::shared_ptr<PropsPlan>(
        props_plan_build(set.data.get(), props_build_report, &build, props_build_usable));
    for (int32_t i = 0; i < props_plan_place_count(plan.get()); ++i) {
        int32_t kind = 0, id = 0;
        props_plan_place_key(plan.get(), i, &kind, &id);
        char path[kSceneArchivePathBytes];
        std::snprintf(path, sizeof path, "Model/%s%02d.MRG", kind == kPropsArena ? "BATTLE" : "LOCAL", id);
        const AssetCatalogEntry* entry = asset_catalog_find(path);
        char normal[kAssetPathChars];
        asset_path_normalize(path, normal, sizeof normal);
        auto archive = std::find_if(set.archives.begin(), set.archives.end(),
                                    [&](const ArchiveOverrides& a) { return a.archive_path == normal; });
        SceneSource in[kSceneryPieces], out[kSceneryPieces];
        int32_t like = 0;
        // Earlier records count as a start only when the path is also in the asset catalog. The
        // iterator from the search is still good below, as nothing here adds to the archives.
        if (!props_start_sources(set, kind, id, archive != set.archives.end() && entry ? &*archive : nullptr, in, &like))
            continue;
        uint32_t offsets[kSceneOffsetCount];
        // The groups are placed before the catalog entry is tested, so the plan is worked out for
        // a place without an entry too; it just gets no records.
        if (!props_place_groups(plan.get(), i, like, in, out, offsets, props_report, &set) || entry == nullptr) continue;
        if (archive == set.archives.end()) {
            archive = set.archives.insert(set.archives.end(), ArchiveOverrides{});
            archive->archive_path = normal;
            archive->archive = entry;
        }
        // The old records were read into the sources above and come back through them where they
        // are still used, so the list can be built anew without losing them.
        archive->records.clear();
        // Pieces straight from the disc may have no mod, yet a record's mod serves as an index
        // into the set. The first mod with a props piece here stands in for them, as its props are
        // why the archive is laid out again.
        int32_t first_props_mod = -1;
        for (const SceneSource& source : out)
            if (source.piece.kind == kPieceProps && first_props_mod < 0) first_props_mod = source.mod;
        for (int32_t p = 0; p < kSceneryPieces; ++p) {
            const SceneSource& source = out[p];
            if (source.piece.kind == kPieceNone) continue;
            RecordOverride record;
            record.record = static_cast<uint32_t>(p);
            record.offset = offsets[p];
            // The offsets have one entry more than there are pieces, so the last piece also has an
            // end. Offsets 32 and 96 give the first a room of 64.
            record.room = offsets[p + 1] - offsets[p];
            record.size = source.piece.size;
            record.mod = source.mod >= 0 ? source.mod : first_props_mod;
            if (source.piece.kind == kPieceProps) {
                // A props piece has no file to open: its source names the model by its id.
                record.source = "props:" + std::to_string(source.model_id);
                ++set.mods[source.mod].winning_changes;
            } else if (source.piece.kind == kPieceDisc) {
                record.source = std::string("disc:") + source.piece.archive;
                record.source_offset = source.piece.offset;
            } else {
                record.source = source.piece.file;
                // Only a source on the host needs the folder it must lie in.
                record.root = mod_root(set, catalog, record.mod);
            }
            archive->records.push_back(std::move(record));
        }
    }
    // The set's data takes the plan over, so the models that the records name by id live on after
    // this function.
    set.data->props = std::move(plan);
}

// What the route builder asks of the set: its missions' stages and enemy units, and
// the terrain cells of a stage (a mod's terrain file first, read once per stage).
constexpr int32_t kRouteTerrainStages = 64;
// Returned for a unit when neither a mod nor the disc's mission table gives it a marshal.
constexpr int32_t kMarshalNone = 255;

struct RouteLookups {
    const ModSet& set;
    const ModCatalog& catalog;
    // Empty while no file of the set has given cells for the stage; the lookup then goes to
    // terrain_cells_get.
    std::vector<uint8_t> cells[kRouteTerrainStages];
    // Set before the file is read, so a failed attempt is not repeated for the next route on that
    // stage.
    bool tried[kRouteTerrainStages] = {};
};

const MissionDef* retail_mission(int32_t story, int32_t slot) {
    const uint8_t* records = doldata_table(kDolMission);
    if (records == nullptr || slot < 0 || slot >= mission_retail_count(story)) return nullptr;
    // The table lists the missions story after story, so the row is the slot plus the counts of
    // the stories before. With 23 missions in story 0, slot 2 of story 1 is row 25.
    int32_t row = slot;
    for (int32_t s = 0; s < story; ++s) row += mission_retail_count(s);
    return reinterpret_cast<const MissionDef*>(records) + row;
}

int32_t route_mission_stage(void* context, int32_t story, int32_t slot) {
    const ModSet& set = static_cast<RouteLookups*>(context)->set;
    // A value from the merged data comes first, then the disc's record; a mission that has neither
    // gives stage 0.
    int64_t value = 0;
    if (moddata_find_value(set.data.get(), ("mission." + std::to_string(story) + "." + std::to_string(slot) + ".stage").c_str(),
                           &value))
        return static_cast<int32_t>(value);
    const MissionDef* mission = retail_mission(story, slot);
    return mission ? mission->stage : 0;
}

int32_t route_unit_marshal(void* context, int32_t story, int32_t slot, int32_t unit) {
    const ModSet& set = static_cast<RouteLookups*>(context)->set;
    int64_t value = 0;
    // The key names one enemy unit, as in "mission.0.3.enemy.2.marshal". An edit found there hides
    // the disc's value.
    const std::string path = "mission." + std::to_string(story) + "." + std::to_string(slot) + ".enemy." +
                             std::to_string(unit) + ".marshal";
    if (moddata_find_value(set.data.get(), path.c_str(), &value)) return static_cast<int32_t>(value);
    const MissionDef* mission = retail_mission(story, slot);
    return mission ? mission->enemy[unit].marshal : kMarshalNone;
}

const uint8_t* route_stage_cells(void* context, int32_t stage) {
    auto& lookups = *static_cast<RouteLookups*>(context);
    // The stage is used as an index into the two arrays of the lookups, so ids outside them are
    // turned away first.
    if (stage < 0 || stage >= kRouteTerrainStages) return nullptr;
    if (!lookups.tried[stage]) {
        lookups.tried[stage] = true;
        char name[32];
        terrain_file_name(stage, name, sizeof name);
        if (const FileOverride* file = mods_file_override_find(&lookups.set, name)) {
            std::string loaded;
            // Bytes held in memory are used as they are. A host file is read only when its listed
            // size is that of a terrain file.
            if (file->bytes.empty() && file->size == kTerrainFileBytes)
                mod_file_load(file->root.c_str(), file->source.c_str(), file->size, loaded);
            const std::vector<uint8_t> bytes = file->bytes.empty() ? std::vector<uint8_t>(loaded.begin(), loaded.end())
                                                                   : file->bytes;
            // A file that failed to load or has another length leaves the cells empty, and the
            // stage falls back to terrain_cells_get below.
            if (bytes.size() == kTerrainFileBytes)
                lookups.cells[stage].assign(bytes.begin() + kTerrainCellsOffset,
                                            bytes.begin() + kTerrainCellsOffset + kTerrainCells);
        }
    }
    // The pointer leads into the lookups, so it is good only as long as build_routes keeps them.
    if (!lookups.cells[stage].empty()) return lookups.cells[stage].data();
    return terrain_cells_get(stage);
}

// Whether a disabled mod's data adds the mission a route names (a new mission's key, or its code).
bool disabled_mod_has_mission(const ModRecord& record, const std::string& mission) {
    if (!record.data) return false;
    // The disabled mod is merged alone into scratch data, with null callbacks so that nothing is
    // reported. The set being built is not touched, and the data is freed before returning.
    ModData* data = moddata_new();
    moddata_merge(data, record.data.get(), record.folder_name.c_str(), 0, 0, nullptr, nullptr);
    int32_t story = -1, slot = -1;
    const bool code = mission_code_parse(mission.c_str(), &story, &slot) != 0;
    bool found = false;
    for (int32_t s = 0; s < kStoryCount && !found; ++s) {
        const int32_t count = new_missions_count(data, s, nullptr, nullptr);
        // A name that parses as a code is compared by story and slot, any other as a key. If a
        // story has 23 disc missions, a code for its slot 23 matches the first mission the mod
        // would add there.
        for (int32_t j = 0; j < count && !found; ++j)
            found = code ? s == story && slot == mission_retail_count(s) + j
                         : mods_name_equal(new_mission_key(data, s, j), mission);
    }
    moddata_free(data);
    return found;
}

// Whether `mod`'s routes may be given to a mission (story and slot; story -1 when no enabled mod
// has it) as far as its requires go, with the note that says why not.
int32_t route_mission_use(void* context, int32_t mod, const char* mission, int32_t story, int32_t slot, char* note,
                          size_t size) {
    const auto& lookups = *static_cast<RouteLookups*>(context);
    const ModSet& set = lookups.set;
    if (mod < 0) return kMissionUsable;
    const ModRecord& record =
        lookups.catalog.mods[static_cast<size_t>(set.mods[static_cast<size_t>(mod)].catalog_index)];
    if (story >= 0) {
        // Missions of the disc belong to no mod, so no requirement is needed to use them.
        if (slot < mission_retail_count(story)) return kMissionUsable;
        const std::string path = "mission." + std::to_string(story) + "." + std::to_string(slot) + ".script";
        const int32_t at = moddata_index_slot(set.data.get(), path.c_str());
        if (at < 0) return kMissionUsable;
        int32_t owner = -1;
        // The mod whose script entry made the new mission counts as its owner, and the caller must
        // be that mod or require it.
        moddata_item(set.data.get(), set.data->index[static_cast<size_t>(at)], &owner, nullptr);
        char what[kRouteMissionNameMax + 32];
        std::snprintf(what, sizeof what, "mission %c%02d (key \"%s\")", mission_letter(story), slot + 1,
                      new_mission_key(set.data.get(), story, slot - mission_retail_count(story)).c_str());
        const std::string text = unrequired_note(set, lookups.catalog, mod, owner, what);
        copy_text(note, size, text);
        return text.empty() ? kMissionUsable : kMissionUnrequired;
    }
    // No enabled mod has the mission, so the disabled requirements are searched for one that would
    // add it. Finding it lets the note name the mod to enable.
    for (size_t r = 0; r < record.requires_index.size(); ++r) {
        const int32_t required = record.requires_index[r];
        if (required < 0) continue;
        const auto it = std::find_if(set.mods.begin(), set.mods.end(),
                                     [&](const ModSetMod& m) { return m.catalog_index == required; });
        if (it == set.mods.end() || it->enabled ||
            !disabled_mod_has_mission(lookups.catalog.mods[static_cast<size_t>(required)], mission))
            continue;
        copy_text(note, size, disabled_note("mission \"" + std::string(mission) + "\"", it->folder_name));
        return kMissionLeftOut;
    }
    // No requirement explains the mission's absence. If some of the mod's requires are missing
    // that is given as the reason; otherwise the note stays empty and the route is left to the
    // builder's own checks.
    copy_text(note, size, record.requires_missing);
    return record.requires_missing.empty() ? kMissionUsable : kMissionUnrequired;
}

// Its context is the set, while the lookups next to it get a RouteLookups; build_routes passes the
// two through separate fields.
void route_report(void* context, int32_t mod, int32_t severity, const char* text) {
    auto* set = static_cast<ModSet*>(context);
    if (mod < 0) mods_set_conflict(set, "%s", text);
    else mods_set_report(set, mod, severity, text);
    // A route dropped while the set is built counts in the set's summary like any other refusal.
    if (mod >= 0 && severity == kModRefused) ++set->refused;
}

void build_routes(ModSet& set, const ModCatalog& catalog) {
    // Lives on the stack and refers to the set and the catalog, so the callbacks may use it only
    // until routes_build returns.
    RouteLookups lookups{set, catalog, {}, {}};
    RouteBuildContext context;
    context.report = route_report;
    context.report_context = &set;
    context.mission_stage = route_mission_stage;
    context.unit_marshal = route_unit_marshal;
    context.stage_cells = route_stage_cells;
    context.mission_use = route_mission_use;
    context.lookup_context = &lookups;
    for (int32_t story = 0; story < kStoryCount; ++story) {
        // Counts and keys are read with null callbacks, as add_mission_scripts has already told
        // the conflicts.
        context.new_missions[story] = new_missions_count(set.data.get(), story, nullptr, nullptr);
        for (int32_t j = 0; j < context.new_missions[story]; ++j)
            context.new_mission_keys[story].push_back(new_mission_key(set.data.get(), story, j));
    }
    // The set owns the built routes from here on.
    set.routes.reset(routes_build(set.data.get(), context));
}

void finish_archives(ModSet& set) {
    for (ArchiveOverrides& archive : set.archives) {
        // Records were added in the order of mods or pieces; sorting puts them in the order they
        // have in the archive.
        std::sort(archive.records.begin(), archive.records.end(),
                  [](const RecordOverride& a, const RecordOverride& b) { return a.offset < b.offset; });
        // The end is the furthest point that any record's room reaches. Rooms of 64 at offset 32
        // and of 32 at offset 96 give 128.
        archive.end = 0;
        for (const RecordOverride& r : archive.records) archive.end = std::max(archive.end, r.offset + r.room);
    }
    // Archives whose records were all taken over by a whole file have nothing left to patch and
    // are removed.
    set.archives.erase(std::remove_if(set.archives.begin(), set.archives.end(),
                                      [](const ArchiveOverrides& a) { return a.records.empty(); }),
                       set.archives.end());
}

}  // namespace

std::vector<std::string> mods_split_names(const char* value) {
    std::vector<std::string> names;
    // A null setting counts as an empty one and gives no names.
    const std::string text = value ? mods_cut(value, kModsSettingValueMax) : "";
    size_t start = 0;
    // The test lets start equal the length, so the text after the last bar is still looked at; the
    // next step then goes past the end and stops. "a| b ||c" gives a, b and c, as empty parts are
    // dropped. At most kModsMax names are taken.
    while (start <= text.size() && static_cast<int32_t>(names.size()) < kModsMax) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        const std::string name = trim(mods_cut(text.substr(start, bar - start), kModFolderNameMax));
        if (!name.empty()) names.push_back(name);
        start = bar + 1;
    }
    return names;
}

// Without a check the set is built to the end.
ModSet* mods_resolve(const ModCatalog* catalog, const char* order, const char* disabled, int32_t mods_enabled) {
    return mods_resolve_checked(catalog, order, disabled, mods_enabled, nullptr, nullptr);
}

// The check, if given, sees the set once files, records and data are merged. If it says no, the
// set comes back as it is then, without props, routes or the files derived from the data. The
// caller lets go of the result with mods_set_release, which also lowers the count raised here.
ModSet* mods_resolve_checked(const ModCatalog* catalog, const char* order, const char* disabled, int32_t mods_enabled,
                             ModSetCheck check, void* context) {
    auto* set = new ModSet;
    g_sets_alive.fetch_add(1, std::memory_order_relaxed);
    set->mods_enabled = mods_enabled ? 1 : 0;
    // With no catalog the set has no mods at all, but the caller still gets an object to release.
    if (!catalog) return set;
    set->scan_number = catalog->scan_number;
    const int32_t count = mods_catalog_count(catalog);

    // Mods named in the order text come first, in its order, and the rest follow as the catalog
    // lists them. With A, B, C in the catalog and "C|A" as the order, this gives C, A, B. Names
    // that match no mod are passed over.
    std::vector<int32_t> preliminary;
    std::vector<uint8_t> placed(count, 0);
    for (const std::string& name : mods_split_names(order))
        for (int32_t i = 0; i < count; ++i)
            if (!placed[i] && mods_name_equal(catalog->mods[i].folder_name, name)) {
                placed[i] = 1;
                preliminary.push_back(i);
                break;
            }
    for (int32_t i = 0; i < count; ++i)
        if (!placed[i]) preliminary.push_back(i);

    OrderSearch search{*catalog, *set, std::vector<uint8_t>(count, 0), {}, {}};
    // Starting from the preliminary order keeps the user's wish wherever no requirement speaks
    // against it.
    for (int32_t mod : preliminary)
        if (search.state[mod] == 0) search.visit(mod);

    const std::vector<std::string> disabled_names = mods_split_names(disabled);
    // Maps a catalog index to the place in the set, the reverse of catalog_index.
    std::vector<int32_t> position(count, -1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = search.order[i];
        const ModRecord& record = catalog->mods[c];
        ModSetMod mod;
        mod.folder_name = record.folder_name;
        fill_row(record, &mod.info);
        // With mods turned off as a whole the rows are still made, but none is enabled.
        mod.enabled = mods_enabled && !listed(disabled_names, record.folder_name);
        mod.catalog_index = c;
        // Entries refused during the scan count for disabled mods as well.
        set->refused += record.refused;
        set->mods.push_back(std::move(mod));
        position[c] = i;
    }

    for (int32_t i = 0; i < count; ++i) {
        if (!set->mods[i].enabled) continue;
        const ModRecord& record = catalog->mods[set->mods[i].catalog_index];
        for (int32_t required : record.requires_index) {
            if (required < 0) continue;
            const int32_t at = position[required];
            // The search puts a requirement first unless a cycle was cut, so a later position
            // means that this mod is where the cut was made.
            if (set->mods[at].enabled && at > i)
                mods_set_message(set, i, kModNote,
                                 "loads before \"%s\", which it requires: a cycle of requires lines (see the conflicts)",
                                 set->mods[at].folder_name.c_str());
        }
    }

    // What a mod has that names an arena of a required mod is left out when that mod is not enabled.
    std::vector<uint64_t> dropped(count, 0);
    // Needs the enabled flags and positions of the whole set, which is why it is a loop of its
    // own. Both the files and the data below are filtered by these masks.
    for (int32_t i = 0; i < count; ++i)
        if (set->mods[i].enabled) dropped[i] = drop_disabled_requires(*set, *catalog, i, position);
    for (int32_t i = 0; i < count; ++i) {
        if (!set->mods[i].enabled) continue;
        const ModRecord& record = catalog->mods[set->mods[i].catalog_index];
        for (const ModFileEntry& file : record.files) {
            // One dropped arena in the file's mask is enough to leave the file out.
            if (file.arena_mask & dropped[i]) continue;
            // A file with an archive entry replaces a single record of it; one without replaces a
            // disc file whole.
            if (file.archive) add_record(*set, i, file);
            else add_whole_file(*set, i, file);
        }
    }
    // Merged in load order under the mod's position in the set, which later comes back as the
    // owner of an entry.
    set->data.reset(moddata_new());
    for (int32_t i = 0; i < count; ++i) {
        if (!set->mods[i].enabled) continue;
        const ModRecord& record = catalog->mods[set->mods[i].catalog_index];
        moddata_merge(set->data.get(), record.data.get(), record.folder_name.c_str(), i, dropped[i], merge_conflict,
                      set);
    }
    // Counted after the last merge, so the numbers describe the merged data and not each mod's
    // entries by themselves.
    for (int32_t i = 0; i < count; ++i) set->mods[i].winning_changes += moddata_items_of_mod(set->data.get(), i);
    // A set that will not be installed is not made: building the props' models alone takes time.
    if (check != nullptr && !check(set, context)) return set;
    // The order of these steps matters. Mission scripts are added before renumbering so that they
    // are renumbered too, arena scenery must be there before props build on it, and routes read
    // terrain from the files gathered so far. finish_archives comes last, as it sorts and measures
    // what the others added.
    new_monsters_resolve(set->data.get(), merge_conflict, set);
    add_new_monster_files(*set, *catalog);
    add_mission_scripts(*set, *catalog);
    renumber_mission_scripts(*set);
    mission_teams_check(*set);
    mods_new_stages_add(*set, *catalog);
    add_new_arena_files(*set, *catalog);
    add_props_records(*set, *catalog);
    build_routes(*set, *catalog);
    finish_archives(*set);
    return set;
}

void mods_set_hold(ModSet* set) {
    // Relaxed order is enough, because a new hold is taken by someone who can already reach the
    // set.
    if (set) set->holders.fetch_add(1, std::memory_order_relaxed);
}

void mods_set_release(ModSet* set) {
    // fetch_sub returns the count from before, so 1 means this was the last hold. The acquire and
    // release order makes the other holders' work on the set visible before it is deleted.
    if (set && set->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete set;
        g_sets_alive.fetch_sub(1, std::memory_order_relaxed);
    }
}

int32_t mods_sets_alive() { return g_sets_alive.load(std::memory_order_relaxed); }

// The result is cleared first, so a null set gives all zeros.
void mods_get_counts(const ModSet* set, ModCounts* out) {
    *out = ModCounts{};
    if (!set) return;
    out->mods = static_cast<int32_t>(set->mods.size());
    for (const ModSetMod& mod : set->mods) out->enabled += mod.enabled;
    out->whole_files = static_cast<int32_t>(set->files.size());
    for (const ArchiveOverrides& archive : set->archives) out->records += static_cast<int32_t>(archive.records.size());
    moddata_counts(set->data.get(), &out->data_edits, &out->text_edits);
    out->conflicts = static_cast<int32_t>(set->conflicts.size());
    out->refused = set->refused;
}

const FileOverride* mods_file_override_find(const ModSet* set, const char* disc_path) {
    if (!set || !disc_path) return nullptr;
    char normal[kAssetPathChars];
    asset_path_normalize(disc_path, normal, sizeof normal);
    // Searched from the back, so of several entries for one path the one added last is found. The
    // pointer leads into the set's vector and is void once another file is added.
    for (auto it = set->files.rbegin(); it != set->files.rend(); ++it)
        if (it->disc_path == normal) return &*it;
    return nullptr;
}

// Appends without looking for an older entry of the path; mods_file_override_find meets the new
// one first because it starts at the end. The mod's count of winning changes is left alone.
void mods_add_memory_file(ModSet* set, const char* disc_path, const char* description, std::vector<uint8_t> bytes,
                          int32_t mod) {
    char normal[kAssetPathChars];
    asset_path_normalize(disc_path, normal, sizeof normal);
    FileOverride file;
    file.disc_path = normal;
    file.label = disc_path;
    file.source = description;
    // The size has to be taken before the bytes are moved away below.
    file.size = bytes.size();
    file.mod = mod;
    file.bytes = std::move(bytes);
    set->files.push_back(std::move(file));
}

// Gives the position in the load order, not the catalog index, or -1 when no mod has the name.
int32_t mods_find(const ModSet* set, const char* folder_name) {
    if (!set || !folder_name) return -1;
    for (size_t i = 0; i < set->mods.size(); ++i)
        if (mods_name_equal(set->mods[i].folder_name, folder_name)) return static_cast<int32_t>(i);
    return -1;
}

int32_t mods_message_count(const ModSet* set, int32_t mod) {
    if (!set) return 0;
    int32_t count = 0;
    for (const ModSetMessage& m : set->messages) count += m.mod == mod;
    return count;
}

int mods_message_get(const ModSet* set, int32_t mod, int32_t n, int32_t* severity, char* text, size_t text_size) {
    if (!set || n < 0) return 0;
    for (const ModSetMessage& m : set->messages) {
        // n is counted down only on messages of this mod, because the first test ends the
        // condition for the others. With n = 1 the first match is passed over and the second is
        // returned.
        if (m.mod != mod || n-- > 0) continue;
        if (severity) *severity = m.severity;
        if (text && text_size) copy_text(text, text_size, m.text);
        return 1;
    }
    return 0;
}

int mods_conflict_get(const ModSet* set, int32_t n, char* text, size_t text_size) {
    if (!set || n < 0 || n >= static_cast<int32_t>(set->conflicts.size())) return 0;
    if (text && text_size) copy_text(text, text_size, set->conflicts[n]);
    return 1;
}

int32_t mods_enabled_rows(const ModSet* set, ModInfoRow* rows, int32_t capacity) {
    if (!set) return 0;
    int32_t count = 0;
    for (const ModSetMod& mod : set->mods) {
        if (!mod.enabled) continue;
        // Counting goes on when the rows are full or null, so the result tells how many rows a
        // complete list needs.
        if (rows && count < capacity) rows[count] = mod.info;
        ++count;
    }
    return count;
}

// Writes the master switch and the scan number, then each mod in load order with its flag, such as
// "1/4:First=1;Second=0;".
void mods_summary_text(const ModSet* set, char* buffer, size_t size) {
    if (!buffer || !size) return;
    buffer[0] = '\0';
    if (!set) return;
    size_t used = static_cast<size_t>(
        std::snprintf(buffer, size, "%d/%u:", set->mods_enabled, static_cast<uint32_t>(set->scan_number)));
    for (const ModSetMod& mod : set->mods) {
        // Also ends the loop when the heading alone was too long: snprintf returns the length it
        // wanted, which can be past the buffer.
        if (used >= size - 1) break;
        const int n = std::snprintf(buffer + used, size - used, "%s=%d;", mod.folder_name.c_str(), mod.enabled);
        if (n < 0) break;
        // Clamped for the same reason, so that the next write position stays inside the buffer and
        // its terminating zero is kept.
        used = std::min(size - 1, used + static_cast<size_t>(n));
    }
}

namespace {
// A depth and not a flag, so that nested quiet scopes work and the outer one still holds when the
// inner ends. It is a plain integer, so the scopes and the resolving they silence belong on one
// thread.
int32_t g_resolve_quiet = 0;
}  // namespace

ModsResolveQuiet::ModsResolveQuiet() { ++g_resolve_quiet; }
ModsResolveQuiet::~ModsResolveQuiet() { --g_resolve_quiet; }
bool mods_resolve_quiet() { return g_resolve_quiet > 0; }

void mods_set_message(ModSet* set, int32_t mod, int32_t severity, const char* format, ...) {
    char text[kModMessageMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A modder's bytes the message repeats (a value, a name) are shown, never sent raw.
    set->messages.push_back({mod, severity, printable_text(text)});
    // Notes are stored without being printed, and so is a message whose mod is not in the set. A
    // quiet scope stops the printing only; the message is kept in the set either way.
    if (severity >= kModWarning && mod >= 0 && mod < static_cast<int32_t>(set->mods.size()) && !mods_resolve_quiet())
        std::printf("[mods] %s: %s: %s\n", set->mods[mod].folder_name.c_str(),
                    severity == kModRefused ? "refused" : "warning", set->messages.back().text.c_str());
}

// Conflicts have no owner and are not printed here. Text longer than kModConflictMax is cut.
void mods_set_conflict(ModSet* set, const char* format, ...) {
    char text[kModConflictMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    set->conflicts.push_back(text);
}

// Does not add to the set's refused count; props_report and route_report do that themselves after
// calling it.
void mods_set_report(ModSet* set, int32_t mod, int32_t severity, const char* text) {
    if (mod < 0) mods_set_conflict(set, "%s", text);
    else mods_set_message(set, mod, severity, "%s", text);
}

void mods_add_scenery(ModSet& set, const ModCatalog& catalog, const char* archive_path, const std::string& owner,
                      const SceneryPiece pieces[kSceneryPieces], const int32_t piece_mods[kSceneryPieces],
                      const uint32_t offsets[kSceneOffsetCount]) {
    const AssetCatalogEntry* entry = asset_catalog_find(archive_path);
    // Without a catalog entry for the archive nothing is changed, including the records already
    // gathered.
    if (entry == nullptr) return;
    char normal[kAssetPathChars];
    asset_path_normalize(archive_path, normal, sizeof normal);
    auto archive = std::find_if(set.archives.begin(), set.archives.end(),
                                [&](const ArchiveOverrides& a) { return a.archive_path == normal; });
    if (archive == set.archives.end()) {
        archive = set.archives.insert(set.archives.end(), ArchiveOverrides{});
        archive->archive_path = normal;
        archive->archive = entry;
    }
    // The new scenery brings a layout of its own, so the records gathered earlier cannot stay at
    // their offsets. Each is told as a conflict and taken off its mod's count before the list is
    // cleared.
    for (const RecordOverride& r : archive->records) {
        mods_set_conflict(&set, "%s record %u (\"%s\"): %s gives it its own scenery, so this record is not used",
                          entry->path, r.record, set.mods[r.mod].folder_name.c_str(), owner.c_str());
        --set.mods[r.mod].winning_changes;
    }
    archive->records.clear();
    for (int32_t i = 0; i < kSceneryPieces; ++i) {
        const SceneryPiece& piece = pieces[i];
        if (piece.kind == kPieceNone) continue;
        RecordOverride record;
        record.record = static_cast<uint32_t>(i);
        record.offset = offsets[i];
        // The room runs to the next offset, which is why there is one more offset than pieces.
        record.room = offsets[i + 1] - offsets[i];
        record.size = piece.size;
        record.mod = piece_mods[i];
        if (piece.kind == kPieceDisc) {
            // props_start_sources reads this prefix back when props are added to the same place,
            // so the two must agree on it.
            record.source = std::string("disc:") + piece.archive;
            record.source_offset = piece.offset;
        } else {
            record.source = piece.file;
            record.root = mod_root(set, catalog, record.mod);
        }
        archive->records.push_back(std::move(record));
        // A negative owner means that no mod gave the piece, so nobody is credited.
        if (piece_mods[i] >= 0) ++set.mods[piece_mods[i]].winning_changes;
    }
}
