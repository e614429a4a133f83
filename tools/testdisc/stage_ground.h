#pragma once
// Stage 3's scenery on the test disc: Model/LOCAL03.MRG, whose piece 5 is the
// stage's ground (a 1024 x 512 CMPR atlas and a 256 x 256 CMPR overview, image 0
// and 1 in the numbering of texture references), whose pieces 0 and 19 are a
// small prop that the game's model setup takes and whose piece 2 is stage 0's earth, which
// the stage's placement 2 shows as the map's ground; the other pieces are empty (a 32-byte unit with the size word 0
// each, trailing the piece before it, so that the pieces tile the file).
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

inline constexpr int kGroundStage = 3;
inline constexpr int kGroundPiece = 5;
inline constexpr int kGroundPropPieces[] = {0, 19};
inline constexpr uint16_t kGroundAtlasWidth = 1024;
inline constexpr uint16_t kGroundAtlasHeight = 512;
inline constexpr uint16_t kGroundOverviewSide = 256;

// The ground piece; its atlas pixels run through every byte value.
std::vector<uint8_t> build_stage_ground();
// The whole archive, with the 21 offsets the game's walk gives it.
std::vector<uint8_t> build_local03(uint32_t offsets[21]);
void add_stage_ground_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
