#pragma once
// The arenas that mods' new arenas start from on the test disc: arena 1's scene
// archive Model/BATTLE01.MRG, whose pieces 0 and 1 hold a model, piece 3 the tree
// ring that props test the display-list budget with, and whose other pieces are
// empty (a 32-byte unit with the size word 0 each); arena 2's
// Model/BATTLE02.MRG, whose piece 0 holds a model and pieces 1 to 19 a small prop
// that the game's model setup takes; and arena 19's own archive, empty (0 bytes) as
// on the retail disc.
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

inline constexpr int kArena01ModelPieces = 2;  // pieces 0 and 1
inline constexpr int kArena01TreeRingPiece = 3;

// A scenery piece that the game's loader takes and that draws nothing: two
// joints without a mesh.
std::vector<uint8_t> build_bare_scenery_piece();
// Arena 1's archive, with the 21 offsets the game's walk gives it.
std::vector<uint8_t> build_battle01(uint32_t offsets[21]);
void add_arena_donor_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
