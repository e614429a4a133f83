#pragma once
// Arena 6's scenery on the test disc: Model/BATTLE06.MRG, the pieces that the
// props self test places copies and parts of, each drawn by the game's loader
// (unlit squares). Pieces 0 and 1 are small markers; piece 2 is the castle, a root joint whose five children carry one
// rigid mesh each (parts 0 to 4) and whose display lists make it larger than the
// budget room the test leaves; piece 3 is the tree ring, one mesh whose display
// lists put 47 copies, and not 48, within a place's 8 MB. Pieces 4 to 19 are
// empty (free placements), each a 32-byte unit with the size word 0.
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

inline constexpr int kPropArena = 6;
inline constexpr int kCastlePiece = 2;
inline constexpr int kCastleParts = 5;
inline constexpr uint16_t kCastlePartDisplayUnits = 500;  // 32-byte units of display list per part
inline constexpr int kTreeRingPiece = 3;
inline constexpr uint16_t kTreeRingDisplayUnits = 5500;
inline constexpr int kPropArenaFirstFree = 4;

std::vector<uint8_t> build_castle_piece();
std::vector<uint8_t> build_tree_ring_piece();
// The whole archive, with the 21 offsets the game's walk gives it.
std::vector<uint8_t> build_battle06(uint32_t offsets[21]);
void add_prop_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
