#pragma once
// The disc's own map files that new stages and the route checks start from: the
// terrain and world file of each retail stage and the terrain cells of stages
// 0 to 29, read once through the DVD layer while it still serves the disc's
// bytes, and kept for the run. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/mission/mission_files.h"
constexpr size_t kTerrainFileBytes = sizeof(MapTerrain);

constexpr size_t kTerrainCellsOffset = offsetof(MapTerrain, cells);
constexpr size_t kTerrainCells = sizeof(MapTerrain::cells);
constexpr size_t kWorldFileMaxBytes = 4096;
constexpr int32_t kRetailStages = 23;
constexpr int32_t kCellGridStages = 30;

// "map%03d_map_%03d.dat" of a stage.
void terrain_file_name(int32_t stage, char* out, size_t size);
void retail_map_files_load();
const uint8_t* retail_terrain(int32_t stage);
const uint8_t* retail_world_file(int32_t stage, size_t* size);
void terrain_cells_load();
const uint8_t* terrain_cells_get(int32_t stage);
