#pragma once
// Terrain patches of new stages and the check of a terrain's cells: a terrain
// image is the disc's map file (41,248 bytes, big-endian: the 91 x 91 grid
// heights, then the 90 x 90 cell ids). No state beyond one check's verdicts.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/src/mods/scenery_piece.h"

constexpr uint8_t kTerrainCellAny = 99;         // a cell every battle may use
constexpr uint8_t kTerrainCellShallows = 17;    // fought in arena 3
constexpr int32_t kTerrainShallowsArena = 3;

// 1 when a battle can start on a cell of that id, else 0 with the reason.
int terrain_cell_usable(int32_t id, char* reason, size_t size);
// Writes the stage's cell rectangles, then its height rectangles, into the
// image; the answer is the number of cells and grid points written.
int32_t terrain_patch_apply(uint8_t* terrain, const NewStage& stage);
// The number of the 8,100 cells that no battle can use (cells equal to the
// comparison's are skipped); the first such cell's column, row, id and reason.
int32_t terrain_cells_check(const uint8_t* cells, const uint8_t* compare, int32_t* column, int32_t* row, int32_t* id,
                            char* message, size_t size);
// The rectangles of a terrain edit's bytes (8 bytes each, the value little-endian).
void terrain_rects_decode(const std::vector<uint8_t>& bytes, std::vector<TerrainRect>* out);
