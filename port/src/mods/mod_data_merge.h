#pragma once
// Merged mod data: the data of every enabled mod merged in load order into one
// list in which every path appears once, holding the last mod's value; a mod that
// sets a path twice, and a later mod that replaces one, are told about in one
// sentence each. The merge also gives each mod's own lines their range.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/src/mods/mod_data.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/mods/scenery_piece.h"
#include "port/core/src/game/engage/arena_masks.h"

struct ModDataFolder;

constexpr size_t kModDataIndexStart = 1024;
constexpr size_t kModDataSentenceBytes = 300;
constexpr int32_t kMissionScriptBytes = 16688;

struct ModDataItem {
    ModDataEdit edit;
    int32_t mod = -1;
    std::string mod_name;
};

struct PropsPlan;

// A new mission that a later mod's mission of the same place replaced whole.
struct ReplacedMission {
    std::string key;       // the replaced mission's key
    std::string owner;     // the mod whose mission it was
    std::string replacer;  // the mod whose mission took its place
    int32_t story = 0;
    int32_t slot = 0;
};

struct ModData {
    std::vector<ModDataItem> items;
    std::vector<ReplacedMission> replaced_missions;
    std::vector<int32_t> index;          // item numbers by path hash, -1 free; a power of two, at most half full
    std::vector<int32_t> own_first;      // per mod index: first message of its own lines, -1 none
    std::vector<int32_t> own_count;
    int32_t next_free = 0x4000;
    // The new monsters these edits define: resolved once, on the first install of this data.
    mutable bool new_monsters_resolved = false;
    mutable std::vector<NewMonsterDef> new_monsters;
    // The new stages these edits define: collected once.
    mutable bool new_stages_collected = false;
    mutable std::vector<NewStage> new_stages;
    // The new arenas these edits define: collected once.
    mutable bool new_arenas_collected = false;
    mutable std::vector<NewArena> new_arenas;
    // Per arena, the masks of the last mod that gives it masks of its own, with a flag each.
    uint16_t last_masks[kArenaIdCount][kArenaMaskWords] = {};
    uint8_t last_mask_flags[kArenaIdCount] = {};
    // The routes whose points the mods' data refused, each with its mod.
    std::vector<RefusedRoutePoints> refused_route_points;
    // The props plan built for these edits when the set was resolved, or none.
    std::shared_ptr<const PropsPlan> props;
};

// (context, text): where the merge's sentences go.
using ModDataMessageFn = void (*)(void* context, const char* text);

uint32_t moddata_key_hash(const char* path);
// Whether an edit belongs to new mission `slot` of a story: its script, key, title, icons, its
// records in the mission table and its enemy routes, named by its code or by its key (empty: none).
bool new_mission_is_part(const ModDataEdit& edit, int32_t story, int32_t slot, const std::string& key);
ModData* moddata_new();
void moddata_merge(ModData* data, const ModDataFolder* folder, const char* mod_name, int32_t mod_index,
                   uint64_t drop_mask, ModDataMessageFn message, void* context);
void moddata_merge_all(ModData* data, const ModDataFolder* folder, const char* mod_name, int32_t mod_index,
                       ModDataMessageFn message, void* context);
void moddata_free(ModData* data);
int32_t moddata_count(const ModData* data);
const ModDataEdit* moddata_item(const ModData* data, int32_t n, int32_t* mod_index, const char** mod_name);
int32_t moddata_index_slot(const ModData* data, const char* path);
int moddata_find_value(const ModData* data, const char* path, int64_t* value);
using ModDataItemFn = void (*)(void* context, const ModDataEdit& item, int32_t mod_index, const char* mod_name);
// Calls back for every item of one kind, in order.
void moddata_items_of_kind(const ModData* data, int32_t kind, ModDataItemFn callback, void* context);
int32_t moddata_items_of_mod(const ModData* data, int32_t mod_index);
// Whether the installed mod set's merged data has an item of exactly that path.
int moddata_installed_has_path(const char* path);
// The edits the set uses: a new mission past a gap, which is not added, is not counted.
void moddata_counts(const ModData* data, int32_t* data_count, int32_t* text_count);
// As moddata_counts, for the edits of one mod (its index in the merge).
void moddata_counts_of_mod(const ModData* data, int32_t mod_index, int32_t* data_count, int32_t* text_count);

int moddata_own_lines_allot(ModData* data, const ModDataEditList& edits, const char* mod_name, int32_t mod_index,
                            ModDataMessageFn message, void* context);
int32_t moddata_own_line_map(const ModData* data, int32_t mod_index, int32_t message);
int32_t moddata_renumber_script(const ModData* data, int32_t mod_index, uint8_t* script, size_t length);
