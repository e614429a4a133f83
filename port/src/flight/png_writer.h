#pragma once
// A small PNG encoder for recorded frames: 8-bit RGB rows, every row with the
// Sub filter, zlib at a low level, the whole file built in memory.
//
// Threads: any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

// False when compression failed (out is then unchanged).
bool png_encode_rgb8(const uint8_t* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out);
void png_append_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length);
uint32_t png_crc_update(uint32_t crc, const uint8_t* bytes, size_t length);
