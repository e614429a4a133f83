/*
 * Folds the data edits of one mod after another into a single ModData: a list of items, found by
 * path through a hash index of item numbers. moddata_merge must run once per mod in load order,
 * since a later edit with the same key takes the earlier one's place. It first allots the mod's
 * own text lines, then drops the earlier new missions this mod replaces, then adds or replaces the
 * edits one by one. moddata_own_line_map and moddata_renumber_script rely on that allotment, so
 * they give final numbers only after the mod's merge. The lookups and counts only read the result.
 */
#include "port/src/mods/mod_data_merge.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/new_missions.h"

namespace {

constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;
// Spare entries added when the per-mod arrays grow, so that merging the next mods does not resize
// them each time.
constexpr int32_t kOwnLineArrayRoom = 16;
constexpr size_t kScriptHeaderMessages = 156;
constexpr int32_t kScriptHeaderMessageCount = 6;
// The commands fill the rest of the script: 304 + 1024 * 16 = 16688 bytes, which is
// kMissionScriptBytes.
constexpr size_t kScriptCommands = 304;
constexpr int32_t kScriptCommandCount = 1024;
constexpr size_t kScriptCommandBytes = 16;
constexpr uint8_t kTextCommand = 22;

// A sentence longer than kModDataSentenceBytes is cut to fit, not refused; without a sink nothing
// is formatted.
[[gnu::format(printf, 3, 4)]] void say(ModDataMessageFn message, void* context, const char* format, ...) {
    if (!message) return;
    char text[kModDataSentenceBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    message(context, text);
}

// Props are kept apart per mod: their key is the path and the mod.
std::string merge_key(const ModDataEdit& edit, int32_t mod) {
    // The newline keeps path and mod number apart. Two mods' props with one path thus become two
    // items, and a lookup by the bare path finds neither.
    return edit.kind == kEditProps ? edit.path + '\n' + std::to_string(mod) : edit.path;
}

// Gives the slot that holds the key or, when the key is absent, the free slot where it belongs.
// The search steps on from the hashed slot until it meets one of the two, so it ends only because
// the index is never full. The mask replaces a modulo and needs a size that is a power of two.
size_t slot_of(const ModData& data, const std::string& key) {
    const size_t mask = data.index.size() - 1;
    size_t slot = moddata_key_hash(key.c_str()) & mask;
    while (data.index[slot] >= 0) {
        const ModDataItem& item = data.items[static_cast<size_t>(data.index[slot])];
        // Different keys can share a slot or follow one another in a run, so the whole key is
        // compared, not its hash.
        if (merge_key(item.edit, item.mod) == key) break;
        slot = (slot + 1) & mask;
    }
    return slot;
}

// To be called before an insertion. At 512 items the 1024 slots become 2048 and each item is
// placed again, because the mask, and with it the slot of a key, has changed. Slots found earlier
// are void after this.
void grow_index(ModData& data) {
    if (2 * data.items.size() < data.index.size()) return;
    data.index.assign(data.index.size() * 2, -1);
    for (size_t i = 0; i < data.items.size(); ++i)
        data.index[slot_of(data, merge_key(data.items[i].edit, data.items[i].mod))] = static_cast<int32_t>(i);
}

// An entry of a conflict line as the later mod wrote it (`mission.azmer.3.deploy_max`) where that
// names the one member the line is about; the member's path for one element of a list written
// whole, or a member that is a message.
std::string conflict_name(const ModDataEdit& edit) {
    // An equal number of dots means that the written name goes as deep as the path:
    // `mission.azmer.3.deploy_max` and a path with numbers for story and slot have three each.
    const auto dots = [](const std::string& s) { return std::count(s.begin(), s.end(), '.'); };
    return !edit.written.empty() && dots(edit.written) == dots(edit.path) ? edit.written : edit.path;
}

// Needed after items are erased: the items behind them move down, so the stored numbers no longer
// fit. Clearing single slots would also break the probe runs that slot_of follows.
void reindex(ModData& data) {
    std::fill(data.index.begin(), data.index.end(), -1);
    for (size_t i = 0; i < data.items.size(); ++i)
        data.index[slot_of(data, merge_key(data.items[i].edit, data.items[i].mod))] = static_cast<int32_t>(i);
}

// A new mission is one unit: its script, key, title, icons, its records in the mission table and
// its enemy routes. A later mod's script for a slot replaces an earlier mod's mission whole, so
// that the mission played is one mod's, never one mod's script with another's enemies.
void replace_new_missions(ModData& data, const ModDataFolder& folder, const char* mod_name, int32_t mod_index,
                          uint64_t drop_mask, ModDataMessageFn message, void* context) {
    for (const ModDataEdit& script : folder.edits) {
        // The same drop test as in moddata_merge: a script that will not be merged must not remove
        // the earlier mod's mission.
        if (script.kind != kEditMission || script.mission_member != kMissionScript || (script.arena_mask & drop_mask))
            continue;
        const int32_t found = data.index[slot_of(data, script.path)];
        // A script the same mod set before is no replacement of a mission; the merge loop reports
        // it as set twice.
        if (found < 0 || data.items[static_cast<size_t>(found)].mod == mod_index) continue;
        // Copied, because the item it comes from is erased below.
        const std::string owner = data.items[static_cast<size_t>(found)].mod_name;
        // Story and slot are packed in one number: 515 is story 2, slot 3, as 2 * 256 + 3.
        const int32_t story = static_cast<int32_t>(script.value / 256), slot = static_cast<int32_t>(script.value % 256);
        // The earlier mission's key, while its entries are still there: its routes may name it so.
        const std::string key = new_mission_key(&data, story, slot - mission_retail_count(story));
        int32_t dropped = 0;
        std::vector<std::string> others;
        // Counts what it removes and notes which mods besides the owner had entries in the
        // mission. It captures by reference because remove_if may copy the predicate, and the
        // totals are read afterwards.
        auto part = [&](const ModDataItem& item) {
            if (!new_mission_is_part(item.edit, story, slot, key)) return false;
            ++dropped;
            if (item.mod_name != owner && std::find(others.begin(), others.end(), item.mod_name) == others.end())
                others.push_back(item.mod_name);
            return true;
        };
        data.items.erase(std::remove_if(data.items.begin(), data.items.end(), part), data.items.end());
        reindex(data);
        // Only a mission with a key is recorded, as the record is of use only for finding it by
        // that key.
        if (!key.empty()) data.replaced_missions.push_back({key, owner, mod_name, story, slot});
        std::string with;
        for (const std::string& other : others)
            with += (with.empty() ? " (with the changes of \"" : ", \"") + other + "\"";
        if (!with.empty()) with += ")";
        // The script edit's name without its last part is the name of the mission's section.
        std::string section = moddata_edit_name(script);
        section.resize(section.rfind('.'));
        say(message, context,
            "%s: \"%s\" (%s line %d) replaces the whole new mission %c%02d of \"%s\": none of its %d entr%s%s is used",
            section.c_str(), mod_name, script.file.c_str(), script.line, mission_letter(story), slot + 1, owner.c_str(),
            dropped, dropped == 1 ? "y" : "ies", with.c_str());
    }
}

}  // namespace

// Slots below the disc's count for the story are not new missions, so nothing is part of them.
// Above it, each kind of edit carries its mission in its own way: packed in the value, as the
// number of the title message, in the path, or as a name in the route.
bool new_mission_is_part(const ModDataEdit& edit, int32_t story, int32_t slot, const std::string& key) {
    if (slot < mission_retail_count(story)) return false;
    switch (edit.kind) {
        case kEditMission: return edit.value == story * 256 + slot;
        case kEditText: return edit.value == new_mission_title_message(story, slot);
        case kEditMember: {
            // The final dot keeps slot 1 from claiming the entries of slot 12.
            const std::string section = "mission." + std::to_string(story) + "." + std::to_string(slot) + ".";
            return edit.path.compare(0, section.size(), section) == 0;
        }
        case kEditEnemyRoute: {
            char code[16];
            std::snprintf(code, sizeof code, "%c%02d", mission_letter(story), slot + 1);
            // The code counts from one, so slot 11 is number 12. An empty key is ruled out first,
            // or a route with an empty mission name could match it.
            return edit.route_mission == code || (!key.empty() && mods_name_equal(edit.route_mission, key));
        }
        default: return false;
    }
}

// 32-bit FNV-1a. The cast makes bytes above 0x7F hash alike whether char is signed or not. Null
// hashes like the empty string.
uint32_t moddata_key_hash(const char* path) {
    uint32_t hash = kFnvBasis;
    for (const char* p = path; p && *p; ++p) hash = (hash ^ static_cast<uint8_t>(*p)) * kFnvPrime;
    return hash;
}

// The index must have its first slots before any lookup, since slot_of takes its mask from the
// size. The caller owns the result and ends it with moddata_free.
ModData* moddata_new() {
    auto* data = new ModData;
    data->index.assign(kModDataIndexStart, -1);
    return data;
}

// Reserves one unbroken run of messages for the mod, from its first possible own line to the
// highest it sets, gaps included. Returns 1 also when there is nothing to reserve, and 0 only when
// the run does not fit; own_first then stays -1. Each call for a mod with own lines takes a fresh
// run, so one call per mod is enough.
int moddata_own_lines_allot(ModData* data, const ModDataEditList& edits, const char* mod_name, int32_t mod_index,
                            ModDataMessageFn message, void* context) {
    if (mod_index < 0) return 1;
    if (static_cast<int32_t>(data->own_first.size()) <= mod_index) {
        data->own_first.resize(static_cast<size_t>(mod_index + kOwnLineArrayRoom), -1);
        data->own_count.resize(static_cast<size_t>(mod_index + kOwnLineArrayRoom), 0);
    }
    int32_t highest = -1;
    for (const ModDataEdit& edit : edits)
        if (moddata_is_own_line_edit(edit)) highest = std::max(highest, static_cast<int32_t>(edit.value));
    if (highest < 0) return 1;
    // Counted from kOwnLineFirst: a mod whose only own line is kOwnLineFirst + 4 needs 5 messages.
    const int32_t needed = highest - (kOwnLineFirst - 1);
    // The last message of the run is next_free + needed - 1, and it may be kOwnLineLast itself.
    if (data->next_free + needed - 1 > kOwnLineLast) {
        char text[kModDataSentenceBytes];
        std::snprintf(text, sizeof text,
                      "text: \"%s\" has its own lines up to 0x%X, which do not fit the room left for mods' lines (0x%X "
                      "to 0x%X); they are not used",
                      mod_name, highest, data->next_free, kOwnLineLast);
        if (message) message(context, text);
        std::printf("[mods] %s\n", text);
        return 0;
    }
    const int32_t first = data->next_free;
    data->own_first[static_cast<size_t>(mod_index)] = first;
    data->own_count[static_cast<size_t>(mod_index)] = needed;
    data->next_free += needed;
    if (first != kOwnLineFirst)
        std::printf("[mods] text: \"%s\"'s own lines 0x%X..0x%X are messages 0x%X..0x%X\n", mod_name, kOwnLineFirst,
                    highest, first, first + highest - kOwnLineFirst);
    return 1;
}

// Numbers outside the own-line range are shared by all and pass unchanged. An own line the mod has
// no room for becomes message 1. With a run that starts at kOwnLineFirst + 5, own line
// kOwnLineFirst + 2 becomes kOwnLineFirst + 7.
int32_t moddata_own_line_map(const ModData* data, int32_t mod_index, int32_t message) {
    if (message < kOwnLineFirst || message > kOwnLineLast) return message;
    if (!data || mod_index < 0 || mod_index >= static_cast<int32_t>(data->own_first.size())) return 1;
    const int32_t first = data->own_first[static_cast<size_t>(mod_index)];
    if (first < 0 || message - kOwnLineFirst >= data->own_count[static_cast<size_t>(mod_index)]) return 1;
    return message - kOwnLineFirst + first;
}

// Rewrites the big-endian message numbers in place and returns how many changed. Run it once per
// script: a number already mapped still lies in the own-line range and would be mapped again. A
// buffer of any other length is left alone.
int32_t moddata_renumber_script(const ModData* data, int32_t mod_index, uint8_t* script, size_t length) {
    if (!script || length != static_cast<size_t>(kMissionScriptBytes)) return 0;
    int32_t changed = 0;
    auto map_at = [&](uint8_t* at) {
        const int32_t old = platform::load_be16(at);
        const int32_t now = moddata_own_line_map(data, mod_index, old);
        if (now == old) return;
        platform::store_be16(at, static_cast<uint16_t>(now));
        ++changed;
    };
    for (int32_t i = 0; i < kScriptHeaderMessageCount; ++i) map_at(script + kScriptHeaderMessages + 2 * i);
    for (int32_t c = 0; c < kScriptCommandCount; ++c) {
        uint8_t* command = script + kScriptCommands + kScriptCommandBytes * c;
        // Only text commands carry a message in bytes 2 and 3; in others the same bytes may hold
        // something else and must stay.
        if (command[0] == 0 && command[1] == kTextCommand) map_at(command + 2);
    }
    return changed;
}

void moddata_merge(ModData* data, const ModDataFolder* folder, const char* mod_name, int32_t mod_index,
                   uint64_t drop_mask, ModDataMessageFn message, void* context) {
    if (!data || !folder) return;
    // When the run did not fit, only the mod's own lines are left out; its other edits still
    // merge.
    const bool own_lines = moddata_own_lines_allot(data, folder->edits, mod_name, mod_index, message, context) != 0;
    for (int32_t a = 0; a < kArenaIdCount; ++a) {
        // An arena's masks are taken whole from the last mod that gives them, never mixed word by
        // word.
        if (!folder->arena_flags.mask_giver[a]) continue;
        std::memcpy(data->last_masks[a], folder->arenas.masks[a], sizeof data->last_masks[a]);
        data->last_mask_flags[a] = 1;
    }
    // Must come before the edits are added: once this mod's script is in the list, the test for an
    // earlier owner fails and the old mission's other entries would stay.
    replace_new_missions(*data, *folder, mod_name, mod_index, drop_mask, message, context);
    for (RefusedRoutePoints route : folder->refused_route_points) {
        route.mod = mod_index;
        data->refused_route_points.push_back(std::move(route));
    }
    for (const ModDataEdit& source : folder->edits) {
        if (source.arena_mask & drop_mask) continue;
        ModDataEdit edit = source;
        if (moddata_is_own_line_edit(source)) {
            if (!own_lines) continue;
            // Value and path change together. The path is the key, so two mods that both use the
            // same own line end up as two items and not as a conflict.
            edit.value = moddata_own_line_map(data, mod_index, static_cast<int32_t>(source.value));
            edit.path = "text." + std::to_string(edit.value);
        }
        // Growth moves the slots, so it has to come before the slot is looked up.
        grow_index(*data);
        const size_t slot = slot_of(*data, merge_key(edit, mod_index));
        const int32_t found = data->index[slot];
        if (found < 0) {
            data->index[slot] = static_cast<int32_t>(data->items.size());
            data->items.push_back({std::move(edit), mod_index, mod_name});
            continue;
        }
        ModDataItem& item = data->items[static_cast<size_t>(found)];
        if (item.mod == mod_index)
            say(message, context, "%s: \"%s\" sets it twice (%s line %d and %s line %d); the last is used",
                conflict_name(edit).c_str(), mod_name, item.edit.file.c_str(), item.edit.line, edit.file.c_str(), edit.line);
        else
            say(message, context, "%s: \"%s\" (%s line %d) replaces \"%s\"", conflict_name(edit).c_str(), mod_name,
                edit.file.c_str(), edit.line, item.mod_name.c_str());
        // The new edit takes over the old one's position. Its key is the same, so the index stays
        // right, and the list keeps the order in which the keys were first set.
        item = {std::move(edit), mod_index, mod_name};
    }
}

void moddata_merge_all(ModData* data, const ModDataFolder* folder, const char* mod_name, int32_t mod_index,
                       ModDataMessageFn message, void* context) {
    moddata_merge(data, folder, mod_name, mod_index, 0, message, context);
}

void moddata_free(ModData* data) { delete data; }

int32_t moddata_count(const ModData* data) { return data ? static_cast<int32_t>(data->items.size()) : 0; }

// The edit and the name point into the list: they hold until the next merge or moddata_free.
const ModDataEdit* moddata_item(const ModData* data, int32_t n, int32_t* mod_index, const char** mod_name) {
    if (!data || n < 0 || n >= moddata_count(data)) return nullptr;
    const ModDataItem& item = data->items[static_cast<size_t>(n)];
    if (mod_index) *mod_index = item.mod;
    if (mod_name) *mod_name = item.mod_name.c_str();
    return &item.edit;
}

// Returns a slot of the index, not an item number; data->index at that slot gives the item. -1
// when no item has the path.
int32_t moddata_index_slot(const ModData* data, const char* path) {
    if (!data || !path) return -1;
    const size_t slot = slot_of(*data, path);
    return data->index[slot] >= 0 ? static_cast<int32_t>(slot) : -1;
}

// Only member edits have a plain value to give; for any other kind, as for an absent path, the
// result is 0 and *value is untouched.
int moddata_find_value(const ModData* data, const char* path, int64_t* value) {
    const int32_t slot = moddata_index_slot(data, path);
    if (slot < 0) return 0;
    const ModDataEdit& edit = data->items[static_cast<size_t>(data->index[static_cast<size_t>(slot)])].edit;
    if (edit.kind != kEditMember) return 0;
    if (value) *value = edit.value;
    return 1;
}

void moddata_items_of_kind(const ModData* data, int32_t kind, ModDataItemFn callback, void* context) {
    for (int32_t i = 0; callback && i < moddata_count(data); ++i) {
        const ModDataItem& item = data->items[static_cast<size_t>(i)];
        if (item.edit.kind == kind) callback(context, item.edit, item.mod, item.mod_name.c_str());
    }
}

int moddata_installed_has_path(const char* path) {
    const ModSet* installed = mods_installed_set();
    return installed && moddata_index_slot(installed->data.get(), path) >= 0 ? 1 : 0;
}

// Counts the items the mod holds after the merge: one that a later mod replaced counts for that
// later mod.
int32_t moddata_items_of_mod(const ModData* data, int32_t mod_index) {
    int32_t count = 0;
    for (int32_t i = 0; i < moddata_count(data); ++i) count += data->items[static_cast<size_t>(i)].mod == mod_index;
    return count;
}

namespace {

// The edits the set uses, of one mod (its merge index) or of all (-1). A new mission past a gap
// (a script with none before it) is not added, nor its other entries: they are not counted.
void count_used(const ModData* data, int32_t mod_index, int32_t* data_count, int32_t* text_count) {
    // Found in a first pass, since an entry of such a mission may stand in the list before its
    // script.
    std::vector<std::pair<int32_t, int32_t>> gaps;  // story, slot
    int32_t counts[kStoryCount] = {};
    bool counted[kStoryCount] = {};
    for (int32_t i = 0; i < moddata_count(data); ++i) {
        const ModDataEdit& edit = data->items[static_cast<size_t>(i)].edit;
        if (edit.kind != kEditMission || edit.mission_member != kMissionScript) continue;
        const int32_t story = static_cast<int32_t>(edit.value / 256), slot = static_cast<int32_t>(edit.value % 256);
        if (story < 0 || story >= kStoryCount) continue;
        // Asked once per story and kept, however many scripts the story has.
        if (!counted[story]) counts[story] = new_missions_count(data, story, nullptr, nullptr), counted[story] = true;
        // With 12 disc missions and 2 new ones in use, slots 12 and 13 are played; a script at
        // slot 15 lies beyond 12 + 2 and is a gap.
        if (slot > mission_retail_count(story) + counts[story]) gaps.emplace_back(story, slot);
    }
    int32_t d = 0, t = 0;
    for (int32_t i = 0; i < moddata_count(data); ++i) {
        const ModDataItem& item = data->items[static_cast<size_t>(i)];
        if (mod_index >= 0 && item.mod != mod_index) continue;
        const bool gap = std::any_of(gaps.begin(), gaps.end(), [&](const std::pair<int32_t, int32_t>& g) {
            // With the empty key, a route is matched by its mission's code only.
            return new_mission_is_part(item.edit, g.first, g.second, "");
        });
        if (!gap) ++(item.edit.kind == kEditText ? t : d);
    }
    if (data_count) *data_count = d;
    if (text_count) *text_count = t;
}

}  // namespace

void moddata_counts_of_mod(const ModData* data, int32_t mod_index, int32_t* data_count, int32_t* text_count) {
    count_used(data, mod_index, data_count, text_count);
}

void moddata_counts(const ModData* data, int32_t* data_count, int32_t* text_count) {
    count_used(data, -1, data_count, text_count);
}
