#pragma once
// Values derived from a loaded texture map: its size and format (explicit, or
// from image word 0), its mip levels, and the bytes its GX data takes.
//
// Threads: pure functions.
#include <cstdint>

#include "platform/gx/decoded_state.h"

namespace platform::gx {

// Bytes of levels 0 .. levels - 1 of a GX texture stored in its blocks;
// 0 for an unknown format or a zero size or level count.
uint64_t texture_data_size(uint32_t format, uint32_t width, uint32_t height, uint32_t levels);

uint32_t map_width(const TextureMapRecord& r);
uint32_t map_height(const TextureMapRecord& r);
uint32_t map_format(const TextureMapRecord& r);
// 1 without the mipmap flag, else the maximum LOD of mode word 1 plus one (1 to 16).
uint32_t map_mip_levels(const TextureMapRecord& r);
// Formats 8, 9 and 10.
bool is_colour_index_format(uint32_t format);

}  // namespace platform::gx
