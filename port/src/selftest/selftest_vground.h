#pragma once
// The "vground" group's shared pieces: the disc's bytes of a scenery piece, the
// pixels of an image of a model archive, and the group's second part (stages taken
// by reference and the ground that the game's scene loader shows). Main thread only.
#include <cstdint>
#include <vector>

class SelftestReporter;

// The disc's bytes of a scenery piece ("local:<stage>:<piece>"), or none.
std::vector<uint8_t> selftest_vground_piece(const char* reference);
// The pixels of image n of a model archive with their length, or null.
const uint8_t* selftest_vground_pixels(const std::vector<uint8_t>& archive, uint32_t image, uint32_t* bytes);
// Vanilla stages and the loaded ground, with the mods written under root (no trailing separator).
void selftest_vground_vanilla(SelftestReporter& report, const char* root);
