#pragma once
// Terrain patches of new stages: a terrain image is the disc's map file (41,248
// bytes, big-endian: the 91 x 91 grid heights, then the 90 x 90 cell ids). The
// check of a terrain's cells is terrain_cells.h's. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/src/mods/scenery_piece.h"

// Writes the stage's cell rectangles, then its height rectangles, into the
// image; the answer is the number of cells and grid points written.
int32_t terrain_patch_apply(uint8_t* terrain, const NewStage& stage);
// The rectangles of a terrain edit's bytes (8 bytes each, the value little-endian).
void terrain_rects_decode(const std::vector<uint8_t>& bytes, std::vector<TerrainRect>* out);
