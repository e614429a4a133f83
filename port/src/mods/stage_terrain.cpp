/*
 * Reads stage map files from the disc on first request and keeps them in per-stage buffers. The
 * getters check the stage number, run the loader, and answer null for a buffer left empty by a
 * missing file. Both loaders first drop what came from another disc, then return early if their
 * flag says the work is done. The pointers handed out lead into these buffers, so a disc change
 * followed by a further call ends their life.
 */
#include "port/src/mods/stage_terrain.h"

#include <cstdio>
#include <vector>

#include "platform/dvd/dvd_disc.h"
#include "port/src/mods/disc_read_at.h"

namespace {

struct WorldFile {
    std::vector<uint8_t> bytes;
};

bool g_map_files_kept = false;
std::vector<uint8_t> g_terrain[kRetailStages];
WorldFile g_world[kRetailStages];
bool g_cells_kept = false;
std::vector<uint8_t> g_cells[kCellGridStages];
// The disc the kept files were read from: another disc's are read again.
uint32_t g_kept_from_disc = 0;

void forget_another_discs_files() {
    if (g_kept_from_disc == dvd_discs_opened()) return;
    g_kept_from_disc = dvd_discs_opened();
    // Both sets fall together, since the cells of the retail stages are cut from the kept terrain.
    g_map_files_kept = g_cells_kept = false;
    for (auto& terrain : g_terrain) terrain.clear();
    for (auto& world : g_world) world.bytes.clear();
    for (auto& cells : g_cells) cells.clear();
}

}  // namespace

void terrain_file_name(int32_t stage, char* out, size_t size) {
    std::snprintf(out, size, "map%03d_map_%03d.dat", stage, stage);
}

void retail_map_files_load() {
    forget_another_discs_files();
    if (g_map_files_kept) return;
    for (int32_t stage = 0; stage < kRetailStages; ++stage) {
        char name[32];
        terrain_file_name(stage, name, sizeof name);
        std::vector<uint8_t> terrain = disc_file_read_whole(name, kTerrainFileBytes);
        if (terrain.size() == kTerrainFileBytes) {
            g_terrain[stage] = std::move(terrain);
            // One terrain of the exact size is enough to set the flag; with none, the next call
            // tries the disc again.
            g_map_files_kept = true;
        }
        map_world_file_name(stage, name, sizeof name);
        g_world[stage].bytes = disc_file_read_whole(name, kWorldFileMaxBytes);
    }
}

const uint8_t* retail_terrain(int32_t stage) {
    if (stage < 0 || stage >= kRetailStages) return nullptr;
    retail_map_files_load();
    return g_terrain[stage].empty() ? nullptr : g_terrain[stage].data();
}

// An out-of-range stage leaves *size unwritten; a missing file sets it to 0.
const uint8_t* retail_world_file(int32_t stage, size_t* size) {
    if (stage < 0 || stage >= kRetailStages) return nullptr;
    retail_map_files_load();
    *size = g_world[stage].bytes.size();
    return g_world[stage].bytes.empty() ? nullptr : g_world[stage].bytes.data();
}

void terrain_cells_load() {
    forget_another_discs_files();
    if (g_cells_kept) return;
    // The retail stages' terrain files are kept whole already: only the others are read here.
    retail_map_files_load();
    for (int32_t stage = 0; stage < kCellGridStages; ++stage) {
        // Declared outside the branch because terrain may point into it until the copy below.
        std::vector<uint8_t> read;
        const uint8_t* terrain = stage < kRetailStages && !g_terrain[stage].empty() ? g_terrain[stage].data() : nullptr;
        if (stage >= kRetailStages) {
            char name[32];
            terrain_file_name(stage, name, sizeof name);
            read = disc_file_read_whole(name, kTerrainFileBytes);
            if (read.size() == kTerrainFileBytes) terrain = read.data();
        }
        if (!terrain) continue;
        g_cells[stage].assign(terrain + kTerrainCellsOffset, terrain + kTerrainCellsOffset + kTerrainCells);
        g_cells_kept = true;
    }
}

const uint8_t* terrain_cells_get(int32_t stage) {
    if (stage < 0 || stage >= kCellGridStages) return nullptr;
    terrain_cells_load();
    return g_cells[stage].empty() ? nullptr : g_cells[stage].data();
}
