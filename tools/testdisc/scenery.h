#pragma once
// The test disc's scenery: Model/LOCAL00.MRG, whose piece 0 is a small model
// archive that props can stand on and texture references can take images from.
// The game's scene offset tables are not part of the disc: a test that reads a
// piece puts the offsets below into stage 0's table.
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

// Two joints, each with one textured mesh: the root's mesh shows an 8 x 8 CMPR
// image (image 0, every byte 0x5A), its child's a 4 x 4 RGB5A3 image (image 1,
// every byte 0x33); animation 0 lasts 30 frames.
std::vector<uint8_t> build_prop_model();
std::vector<uint8_t> build_local00(uint32_t offsets[21]);
void add_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
