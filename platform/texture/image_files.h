#pragma once
// DDS and PNG images as GPU-ready textures (every level, tightly packed), the
// small end of a DDS mip chain read alone, and the one DDS form dumps write.
//
// These files come from texture packs off the internet: every size in a header
// is checked against the bytes that are really there before anything is
// allocated, and no read goes past the data. A DDS that fails a check gives an
// empty result without a message (the caller names the file); PNG failures are
// logged through the "platform::gfx::png" module.
//
// Threads: no shared state; any number of calls may run at once.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/texture/texture_convert.h"

namespace platform::texture {

// A ConvertedTexture holding the levels of a DDS from the first one within a
// size limit on; `complete` when that first level is the file's level 0.
struct LimitedImage {
    ConvertedTexture image;
    bool complete = false;
};

// Texel block of a GPU format: width and height in texels and bytes per block.
// All zero for a format images never arrive in.
struct BlockInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytes = 0;
};
BlockInfo image_block_info(uint32_t format);

// Bytes of levels 0 .. mip_count - 1, each in whole blocks, tightly packed.
// 0 for an unknown format, a zero size or count, or a sum past 64 bits.
uint64_t image_data_size(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count);

// Non-zero size, and whole blocks for a block-compressed format.
bool image_size_valid(uint32_t format, uint32_t width, uint32_t height);

// floor(log2(max(width, height))) + 1.
uint32_t full_mip_chain_length(uint32_t width, uint32_t height);

bool is_bc_format(uint32_t format);
bool is_astc_format(uint32_t format);

struct DdsInfo {
    uint32_t format = 0;
    uint32_t data_offset = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mip_count = 1;
};
// The header of the first bytes of a DDS file (at least 128, 148 for "DX10").
std::optional<DdsInfo> dds_parse(ByteSpan bytes);

std::optional<ConvertedTexture> read_dds_memory(ByteSpan bytes);
std::optional<ConvertedTexture> read_dds_file(const std::filesystem::path& path);
std::optional<LimitedImage> read_dds_memory_limited(ByteSpan bytes, uint32_t limit);
// Reads only the header and the byte range of the levels it returns.
std::optional<LimitedImage> read_dds_file_limited(const std::filesystem::path& path, uint32_t limit);

// Any PNG as 8-bit RGBA (format RGBA8Unorm), one level.
std::optional<ConvertedTexture> read_png_memory(ByteSpan bytes);
// Logs "failed to open file: {}" for a file it cannot read.
std::optional<ConvertedTexture> read_png_file(const std::filesystem::path& path);

// An uncompressed 32-bit RGBA DDS of one level: 128 + width x height x 4 bytes.
std::vector<uint8_t> encode_dds_rgba8(uint32_t width, uint32_t height, ByteSpan pixels);
// Creates the folder and its parents; false when the pixels are not
// width x height x 4 bytes or the file cannot be written (reason in SDL_GetError).
bool write_dds_rgba8(const std::filesystem::path& path, uint32_t width, uint32_t height, ByteSpan pixels);

}  // namespace platform::texture
