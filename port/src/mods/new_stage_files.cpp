/*
 * Adds to a mod set the files that each new stage needs but that no mod supplies: a scenery
 * archive, terrain, a world file and a minimap, taken from a vanilla stage where the stage names
 * one. mods_new_stages_add collects the stages and takes them one by one, and a file that a mod
 * already overrides is kept. Terrain patches are written into the terrain in memory, and the
 * result is checked last for cells that no battle can use. The merged arenas of all enabled mods
 * are set as the current view while this runs.
 */
#include "port/src/mods/new_stage_files.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "port/core/src/game/engage/arena_masks.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_files.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/port_stages.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/mods/terrain_cells.h"
#include "port/src/mods/terrain_patch.h"

namespace {

constexpr char kMinimapPath[] = "Texture/MINIMAP.MRG";
// Records have a fixed size and are addressed by stage id, so a record's offset is id * 4672.
constexpr uint32_t kMinimapRecordBytes = 4672;
constexpr size_t kEmptyArchiveBytes = 32;  // as a new arena's own archive

// Searches from the back, so the override added last wins when several name the same path. The
// pointer leads into set.files; do not keep it across a call that adds files.
FileOverride* override_of(ModSet& set, const char* disc_path) {
    char normal[kAssetPathChars];
    asset_path_normalize(disc_path, normal, sizeof normal);
    for (auto it = set.files.rbegin(); it != set.files.rend(); ++it)
        if (it->disc_path == normal) return &*it;
    return nullptr;
}

// An override's terrain: its bytes in memory, else its host file, when either is a whole terrain image.
std::vector<uint8_t> override_terrain(const FileOverride& file) {
    // Bytes in memory take precedence. If they are present but of the wrong size the result is
    // empty, and the host file is not tried in their place.
    if (file.bytes.size() == kTerrainFileBytes) return file.bytes;
    std::string loaded;
    // The recorded size is tested before loading and the loaded size after it, so a file that
    // changed on disk in between is not taken for a terrain.
    if (!file.bytes.empty() || file.size != kTerrainFileBytes ||
        !mod_file_load(file.root.c_str(), file.source.c_str(), file.size, loaded) || loaded.size() != kTerrainFileBytes)
        return {};
    return std::vector<uint8_t>(loaded.begin(), loaded.end());
}

// The arenas the set makes usable: the disc's, then each mod's in load order when its
// masks let a battle end and no earlier mod already gave the arena working masks.
void merged_arena_view(const ModSet& set, const ModCatalog& catalog, ArenaView* view) {
    arena_view_init(view);
    // Only scratch space for arena_masks_check; the texts are not reported from here.
    char reason[300];
    for (const ModSetMod& mod : set.mods) {
        const ModRecord& record = catalog.mods[mod.catalog_index];
        if (!mod.enabled || !record.data) continue;
        const ArenaView& own = record.data->arenas;
        for (int32_t a = 0; a < kArenaIdCount; ++a) {
            if (!own.defined[a] || !arena_masks_check(own.like[a], own.masks[a], reason, sizeof reason)) continue;
            // An arena that is defined but whose masks fail the check does not block a later mod,
            // which may replace it. Once the masks pass, later mods cannot change them.
            if (view->defined[a] && arena_masks_check(view->like[a], view->masks[a], reason, sizeof reason)) continue;
            view->defined[a] = own.defined[a];
            view->like[a] = own.like[a];
            std::copy(own.masks[a], own.masks[a] + kArenaMaskWords, view->masks[a]);
        }
    }
}

// Needs stage.vanilla to be 0 or more, as it is multiplied into an unsigned source offset.
// add_stage_files returns before the call otherwise.
void add_minimap(ModSet& set, const NewStage& stage) {
    const AssetCatalogEntry* entry = asset_catalog_find(kMinimapPath);
    if (entry == nullptr) return;
    char normal[kAssetPathChars];
    asset_path_normalize(kMinimapPath, normal, sizeof normal);
    auto archive = std::find_if(set.archives.begin(), set.archives.end(),
                                [&](const ArchiveOverrides& a) { return a.archive_path == normal; });
    const auto record = static_cast<uint32_t>(stage.id);
    // A record that a mod supplies for this stage wins. Leaving here also avoids the warning
    // below, which concerns only a borrowed minimap.
    if (archive != set.archives.end() &&
        std::any_of(archive->records.begin(), archive->records.end(),
                    [&](const RecordOverride& r) { return r.record == record; }))
        return;
    if (!stage.cells.empty())
        mods_set_message(&set, stage.mod, kModWarning,
                         "new_stage.%d: the minimap is stage %d's and does not show the %d changed cell rectangle(s); "
                         "give the stage its own (files/Texture/MINIMAP.MRG/%03d.tpl)",
                         stage.id, stage.vanilla, static_cast<int32_t>(stage.cells.size()), stage.id);
    // The archive's entry is created by whoever overrides a record in it first; later stages find
    // it and add to its records.
    if (archive == set.archives.end()) {
        archive = set.archives.insert(set.archives.end(), ArchiveOverrides{});
        archive->archive_path = normal;
        archive->archive = entry;
    }
    RecordOverride minimap;
    minimap.record = record;
    // The record is written at the new stage's place but read from the vanilla stage's. Stage 40
    // based on stage 7 writes at 40 * 4672 = 186880 and reads at 7 * 4672 = 32704.
    minimap.offset = record * kMinimapRecordBytes;
    minimap.room = kMinimapRecordBytes;
    minimap.size = kMinimapRecordBytes;
    minimap.source = std::string("disc:") + kMinimapPath;
    minimap.source_offset = static_cast<uint32_t>(stage.vanilla) * kMinimapRecordBytes;
    minimap.mod = stage.mod;
    archive->records.push_back(std::move(minimap));
    // A negative mod means that no mod is behind the stage, so there is nobody to credit and no
    // valid index.
    if (stage.mod >= 0) ++set.mods[stage.mod].winning_changes;
}

// The terrain, world file and minimap of a stage taken by reference or patched.
void add_stage_files(ModSet& set, const NewStage& stage) {
    // A stage with neither a vanilla stage nor a patch has to rely on the files its mod brings, so
    // nothing is added for it.
    const bool patch = !stage.cells.empty() || !stage.heights.empty();
    if (stage.vanilla < 0 && !patch) return;
    char name[32];
    terrain_file_name(stage.id, name, sizeof name);
    FileOverride* own = override_of(set, name);
    std::vector<uint8_t> terrain;
    if (own != nullptr) {
        // The mod's own terrain comes first. If that override is not a whole terrain image, the
        // vanilla stage is not used instead, and a patch is then refused.
        terrain = override_terrain(*own);
    } else if (const uint8_t* retail = retail_terrain(stage.vanilla)) {
        terrain.assign(retail, retail + kTerrainFileBytes);
    }
    if (terrain.empty()) {
        if (patch)
            mods_set_message(&set, stage.terrain_mod >= 0 ? stage.terrain_mod : stage.mod, kModRefused,
                             "new_stage.%d: the terrain patch has no terrain to go on (no vanilla stage, no files/%s "
                             "of the mod); it is not applied",
                             stage.id, name);
    } else {
        const int32_t written = terrain_patch_apply(terrain.data(), stage);
        // An existing override is updated in place and so keeps its path and its mod. Only
        // borrowed terrain becomes a new file in the set.
        if (own != nullptr) {
            own->bytes = std::move(terrain);
            own->size = kTerrainFileBytes;
        } else {
            char description[80];
            std::snprintf(description, sizeof description, "(stage %d's terrain by reference%s)", stage.vanilla,
                          patch ? ", patched" : "");
            mods_add_memory_file(&set, name, description, std::move(terrain), stage.mod);
        }
        if (patch && !mods_resolve_quiet())
            std::printf("[mods] new_stage.%d (\"%s\"): terrain patch: %d cell rectangle(s) and %d height "
                        "rectangle(s), %d cells and grid points written\n",
                        stage.id, stage.name.c_str(), static_cast<int32_t>(stage.cells.size()),
                        static_cast<int32_t>(stage.heights.size()), written);
    }
    // World file and minimap can only be borrowed from a vanilla stage, so a stage that is merely
    // patched ends here.
    if (stage.vanilla < 0) return;
    // Spelt as the game opens it: the disc layer matches names as spelt.
    map_world_file_name(stage.id, name, sizeof name);
    size_t size = 0;
    const uint8_t* world = retail_world_file(stage.vanilla, &size);
    // The name buffer now holds the world file's name, so this looks for a different override than
    // the terrain search above.
    if (override_of(set, name) == nullptr && world != nullptr) {
        char description[64];
        std::snprintf(description, sizeof description, "(stage %d's world file by reference)", stage.vanilla);
        mods_add_memory_file(&set, name, description, std::vector<uint8_t>(world, world + size), stage.mod);
    }
    add_minimap(set, stage);
}

// The game reads a stage's scenery only from its archive, and a disc need not have one for
// the unused stages: without it the stage's pieces (also those taken by reference) would
// never be drawn, so such a stage gets an empty archive in memory that its records grow,
// as a new arena's does.
void add_stage_archive(ModSet& set, const NewStage& stage, const char* path) {
    // A stage whose pieces are all kPieceNone has nothing to draw and gets no archive.
    const bool pieces = std::any_of(std::begin(stage.pieces), std::end(stage.pieces),
                                    [](const SceneryPiece& piece) { return piece.kind != kPieceNone; });
    if (!pieces || disc_has_file(path) || mods_file_override_find(&set, path) != nullptr) return;
    mods_add_memory_file(&set, path, "(the new stage's archive)", std::vector<uint8_t>(kEmptyArchiveBytes, 0),
                         stage.mod);
}

// Cells that no battle can use make the map refuse its engagements there.
void check_stage_terrain(ModSet& set, const NewStage& stage) {
    char name[32];
    terrain_file_name(stage.id, name, sizeof name);
    std::string owner = "the disc's";
    // The disc's cells of the stage id, which the disc may have for an unused stage too (map025).
    const uint8_t* cells = terrain_cells_get(stage.id);
    // Declared out here because cells may point into it until the check is done.
    std::vector<uint8_t> terrain;
    if (const FileOverride* file = override_of(set, name)) {
        terrain = override_terrain(*file);
        if (file->mod >= 0) owner = set.mods[file->mod].folder_name;
        // An override hides the disc's terrain even when it is not a whole image. The pointer is
        // then null and the check is skipped, instead of judging cells that are not in use.
        cells = terrain.size() == kTerrainFileBytes ? terrain.data() + kTerrainCellsOffset : nullptr;
    }
    if (cells == nullptr) return;
    int32_t column = 0, row = 0, id = 0;
    char reason[300] = {};
    // Returns the number of failing cells, while column, row, id and reason describe the first
    // one. One message therefore covers the whole terrain.
    const int32_t failing = terrain_cells_check(cells, nullptr, &column, &row, &id, reason, sizeof reason);
    if (failing == 0) return;
    mods_set_conflict(&set,
                      "new_stage.%d (\"%s\"): %d cell%s of the terrain %s (%s) hold%s an id no battle can use, the "
                      "first id %d at column %d, row %d: %s; give the stage a terrain of its own (files/%s)",
                      stage.id, stage.name.c_str(), failing, failing > 1 ? "s" : "", name, owner.c_str(),
                      failing == 1 ? "s" : "", id, column, row, reason, name);
}

// The text goes through "%s", so a percent sign in a mod's name is not read as a format.
void merge_sentence(void* context, const char* text) { mods_set_conflict(static_cast<ModSet*>(context), "%s", text); }

}  // namespace

void mods_new_stages_add(ModSet& set, const ModCatalog& catalog) {
    const int32_t count = new_stages_collect(set.data.get(), merge_sentence, &set);
    // Leaves before the arena view is set, so there is nothing to clear on this path.
    if (count == 0) return;
    ArenaView view;
    merged_arena_view(set, catalog, &view);
    // The view is a local that is handed over by address. It has to be cleared before the function
    // returns, or the pointer would outlive it.
    arena_view_set(&view);
    for (int32_t n = 0; n < count; ++n) {
        const NewStage& stage = *new_stage_get(set.data.get(), n);
        char path[kSceneArchivePathBytes];
        // Ids below 10 are padded to two digits: stage 7 gives "Model/LOCAL07.MRG".
        std::snprintf(path, sizeof path, "Model/LOCAL%02d.MRG", stage.id);
        mods_add_scenery(set, catalog, path, "new_stage." + std::to_string(stage.id), stage.pieces, stage.piece_mods,
                         stage.offsets);
        add_stage_archive(set, stage, path);
        add_stage_files(set, stage);
        check_stage_terrain(set, stage);
    }
    arena_view_clear();
}
