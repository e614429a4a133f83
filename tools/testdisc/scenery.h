#pragma once
// The test disc's scenery: Model/LOCAL00.MRG, stage 0's 20 pieces (each on a
// 32-byte boundary): the ground, and copies of a small model archive that props
// can stand on and texture references can take images from, all of which the
// game's model setup takes; the program's test disc adds the files that mods' new
// stages grow. The program reads the members' offsets off
// the archive; a test that wants only piece 0 puts build_local00's offsets into
// stage 0's table.
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

// Two joints, each with one textured mesh: the root's mesh shows an 8 x 8 CMPR
// image (image 0, every byte 0x5A), its child's a 4 x 4 RGB5A3 image (image 1,
// every byte 0x33); animation 0 lasts 30 frames. Its materials have no colours.
std::vector<uint8_t> build_prop_model();
// The same two joints, images and animation on shapes and materials that the game's
// model setup takes: a scenery piece that loads and draws nothing (no drawing pass).
std::vector<uint8_t> build_scenery_prop();
// Piece 0 alone (the prop model's joints, images and animation on shapes and
// materials that the game's model setup takes), with offsets that leave pieces 1
// to 19 empty; its bytes are the start of the disc's LOCAL00.MRG.
std::vector<uint8_t> build_local00(uint32_t offsets[21]);
constexpr int kStageSceneryMembers = 20;
// The piece that is stage 0's ground, a 128 x 128 CMPR texture on a square that its
// placement shows; the others are build_local00's piece.
constexpr int kStageGroundPiece = 2;
// That piece: mottled earth, as wide as the map where a stage's placement 2 stands it.
std::vector<uint8_t> build_earth_ground();
// Pieces left empty, as the retail stage 0 has some: free placements for props.
constexpr int kStageEmptyPieces[] = {4, 18};
// The whole archive, with the 21 offsets of its pieces.
std::vector<uint8_t> build_stage_scenery(uint32_t offsets[21]);
void add_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files);
// The disc's stages with a map are 0 to 22.
constexpr int kRetailMapStages = 23;
// The scenery of the other retail stages with a map (1 to 22, but 3, whose archive is
// stage_ground.h's), each a copy of stage 0's, so that a mission on any of them draws its
// ground. The unused stages 23 to 26 have no archive: a mod's new stage there has one made.
void add_stage_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files);
// What the new stages self test reads: stage 27's empty scene archive and the
// retail stages' minimaps (clear images).
void add_new_stage_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
