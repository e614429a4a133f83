// Values derived from a loaded texture map.
#include "platform/gx/texture_map_values.h"

#include <algorithm>

namespace platform::gx {

namespace {

// Works out the size of block-stored texture data and reads a map record's size, format and mip
// count, where an explicit size or format wins over the one packed in the image word.
struct Block {
    uint32_t width, height, bytes;
};

bool block_of(uint32_t format, Block* block) {
    switch (format) {
    case 0: case 8: case 14: *block = {8, 8, 32}; return true;
    case 1: case 2: case 9: *block = {8, 4, 32}; return true;
    case 3: case 4: case 5: case 10: *block = {4, 4, 32}; return true;
    case 6: *block = {4, 4, 64}; return true;
    case 65: *block = {1, 1, 1}; return true;
    case 67: *block = {1, 1, 2}; return true;
    case 70: *block = {1, 1, 4}; return true;
    case 78: *block = {4, 4, 8}; return true;
    default: return false;
    }
}

}  // namespace

uint64_t texture_data_size(uint32_t format, uint32_t width, uint32_t height, uint32_t levels) {
    Block block;
    if (!block_of(format, &block) || width == 0 || height == 0 || levels == 0) return 0;
    uint64_t total = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        // Each side halves per level but stops at 1. The shift stops at 31, since shifting a
        // 32-bit value by 32 or more is undefined.
        const uint64_t w = std::max(1u, width >> std::min(i, 31u));
        const uint64_t h = std::max(1u, height >> std::min(i, 31u));
        // Partly covered blocks count whole: 10 x 10 texels in 8 x 8 blocks of 32 bytes take 2 * 2
        // * 32 = 128.
        total += ((w + block.width - 1) / block.width) * ((h + block.height - 1) / block.height) * block.bytes;
    }
    return total;
}

uint32_t map_width(const TextureMapRecord& r) {
    if (r.width != 0) return r.width;
    // All ones stands for no image word, so the size is 0.
    if (r.image0 == 0xFFFFFFFF) return 0;
    return (r.image0 & 0x3FF) + 1;
}

uint32_t map_height(const TextureMapRecord& r) {
    if (r.height != 0) return r.height;
    if (r.image0 == 0xFFFFFFFF) return 0;
    return ((r.image0 >> 10) & 0x3FF) + 1;
}

uint32_t map_format(const TextureMapRecord& r) {
    if (r.format != 0xFFFFFFFF) return r.format;
    return (r.image0 >> 20) & 0xF;
}

uint32_t map_mip_levels(const TextureMapRecord& r) {
    if ((r.flags & kMapMipmapped) == 0) return 1;
    // The byte counts sixteenths: 40 is 2.5, cut to 2, so 3 levels.
    return static_cast<uint32_t>(static_cast<float>((r.mode1 >> 8) & 0xFF) * 0.0625f) + 1;
}

bool is_colour_index_format(uint32_t format) { return format == 8 || format == 9 || format == 10; }

}  // namespace platform::gx
