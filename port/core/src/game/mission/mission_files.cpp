/*
 * Holds the loaded terrain, world and script in static buffers and answers questions about them.
 * Callers get pointers straight into these buffers, so what they see changes when another file is
 * loaded over them. Terrain sampling works on the two grids, while file names, endings and titles
 * come from built-in rules that a hook in the port services can replace.
 */
#include "port/core/src/game/mission/mission_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/port_services.h"

namespace {

constexpr const char kStoryLetters[] = {'a', 'v', 'l'};

// The three buffers are overwritten by each load of a map and never freed. The
// world buffer sits 32-byte aligned because the DVD layer reads into it directly.
MapTerrain g_terrain;
alignas(32) MapWorld g_world;
alignas(32) MissionScript g_script;

// Shifts the map's -1440..1440 range to 0..2880 and divides by 32: x = 0 gives cell 45. The far
// edge, 1440, would give 90, so the clamp brings it to 89; points beyond the map use the border
// cell.
int32_t grid_cell(float v) {
    const int32_t c = int32_t((v + kMapHalfExtent) * 0.03125f);
    return std::clamp(c, 0, kMapGridCells - 1);
}

}  // namespace

MapTerrain* map_get_terrain_file() { return &g_terrain; }
MapWorld* map_get_world_file() { return &g_world; }
MissionScript* map_get_script() { return &g_script; }
// The index is not checked here: the caller must keep n within 0..1023, as map_script_fetch does
// through pc_valid.
HubCmd* map_script_cmd(int32_t n) { return &g_script.commands[n]; }

int32_t map_terrain_sample(Vec* point) {
    const MapTerrain& t = g_terrain;
    const int32_t i = grid_cell(point->x);
    const int32_t j = grid_cell(point->z);
    const uint8_t type = t.cells[j * kMapGridCells + i];
    const float fx = float(std::fmod(double(point->x + kMapHalfExtent), double(kMapCellUnits)));
    const float fz = float(std::fmod(double(point->z + kMapHalfExtent), double(kMapCellUnits)));
    auto h = [&](int32_t a, int32_t b) { return t.heights[b * kMapGridPoints + a]; };
    float y;
    // Each cell is two triangles split along the diagonal from corner (i, j) to (i + 1, j + 1).
    // Both formulas agree on that diagonal, so the height has no step there.
    if (fz >= fx) {
        y = h(i, j + 1) + (h(i, j) - h(i, j + 1)) * (kMapCellUnits - fz) / kMapCellUnits +
            (h(i + 1, j + 1) - h(i, j + 1)) * fx / kMapCellUnits;
    } else {
        y = h(i + 1, j) + (h(i + 1, j + 1) - h(i + 1, j)) * fz / kMapCellUnits +
            (h(i, j) - h(i + 1, j)) * (kMapCellUnits - fx) / kMapCellUnits;
    }
    if (type == kTerrainFlat) {
        point->y = kTerrainFlatHeight;
        return kTerrainFlatReadsAs;
    }
    point->y = y;
    return type;
}

void map_terrain_file_name(int32_t stage, char* out, size_t size) {
    std::snprintf(out, size, "map%03d_map_%03d.dat", stage & 0xFF, stage & 0xFF);
}

void map_world_file_name(int32_t stage, char* out, size_t size) {
    std::snprintf(out, size, "map%03dW.dat", stage & 0xFF);
}

void map_script_file_name(int32_t story, int32_t mission, char* out, size_t size) {
    // An unknown story falls back to the first letter, and missions count from 0: story 1, mission
    // 4 gives "v05.lsc". The default is written before the hook runs, so a hook that leaves the
    // buffer alone keeps it.
    const char letter = story >= 0 && story < kStoryCount ? kStoryLetters[story] : kStoryLetters[0];
    std::snprintf(out, size, "%c%02d.lsc", letter, mission + 1);
    const PortServices& mods = port_services();
    if (mods.mission_script_name) mods.mission_script_name(story, mission, out, size);
}

bool mission_at_ending(int32_t story, int32_t mission) {
    const PortServices& mods = port_services();
    if (mods.mission_is_ending) return mods.mission_is_ending(story, mission) != 0;
    // Missions count from 0, so the index equal to the story's count is the slot just behind its
    // last mission.
    return story >= 0 && story < kStoryCount && mission == kMissionRetailCount[story];
}

int32_t mission_title_message(int32_t story, int32_t mission, int32_t retail_title) {
    const PortServices& mods = port_services();
    return mods.mission_title_id ? mods.mission_title_id(story, mission, retail_title) : retail_title;
}
