#pragma once
// Small PNG encoders, the whole file built in memory, 8-bit RGB: recorded
// frames with every row Sub-filtered and zlib at a low level; screenshots with
// rows unfiltered in stored (uncompressed) deflate blocks.
//
// Threads: any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

// False when compression failed (out is then unchanged).
bool png_encode_rgb8(const uint8_t* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out);
// Screenshots are taken while the game runs: storing costs a copy and two
// checksums, where compressing a full-size frame would hold the game up.
void png_encode_rgb8_stored(const uint8_t* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out);
void png_append_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length);
uint32_t png_crc_update(uint32_t crc, const uint8_t* bytes, size_t length);
