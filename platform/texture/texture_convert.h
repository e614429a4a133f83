#pragma once
// GX texture images (big-endian, tiled, whole mip chain after the base level)
// turned into the bytes a GPU texture of the matching format takes.
//
// Conversion works on bytes from the disc and from mods: every read is bounded
// by the span's length. A short input is converted as far as it goes and the
// rest of the output stays zero.
//
// Threads: no state; any number of conversions may run at once.
#include <cstdint>

#include "platform/gpu/byte_buffer.h"

namespace platform::texture {

using platform::gpu::ByteBuffer;

// GX texture format codes.
enum GxTextureFormat : uint32_t {
    kTfI4 = 0,
    kTfI8 = 1,
    kTfIA4 = 2,
    kTfIA8 = 3,
    kTfRGB565 = 4,
    kTfRGB5A3 = 5,
    kTfRGBA8 = 6,
    kTfC4 = 8,
    kTfC8 = 9,
    kTfC14X2 = 10,
    kTfCMPR = 14,
    kTfR8Pc = 65,
    kTfRG8Pc = 67,
    kTfRGBA8Pc = 70,
    kTfBC1Pc = 78,
};

// A view of a caller's bytes.
struct ByteSpan {
    const uint8_t* data = nullptr;
    uint64_t length = 0;
};

struct ConvertedTexture {
    uint32_t format = 0;  // WGPUTextureFormat of the result
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mip_count = 1;
    ByteBuffer data;  // empty when the input is uploaded as it is
    bool has_arbitrary_mips = false;
};

// The optional device features that change a PC format's result.
struct TextureFeatures {
    bool component_swizzle = false;
    bool bc_compression = false;
};

// Converts every level, reading the device's features now.
ConvertedTexture convert_texture(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count,
                                 ByteSpan data);
// The same with the features given; fatal "convert_texture: unknown texture format {}".
ConvertedTexture convert_texture(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count,
                                 ByteSpan data, const TextureFeatures& features);

// Texels of levels 0 .. mip_count - 1 (each size halved, kept at 1 once it is 1).
uint64_t mip_chain_texel_count(uint32_t width, uint32_t height, uint32_t mip_count);

// Whether the stored levels of an RGBA8 chain are pictures of their own rather
// than the base level filtered down. False for one level or a short chain.
bool detect_arbitrary_mips(uint32_t width, uint32_t height, uint32_t mip_count, ByteSpan rgba8);

// 2x2 box filter with the last row and column repeated at the edges.
ByteBuffer downsample_rgba8(const uint8_t* source, uint32_t source_width, uint32_t source_height,
                            uint32_t target_width, uint32_t target_height);

// Root mean square difference of all bytes of two RGBA8 images, as a percentage of 256.
float mip_level_difference(const uint8_t* level, const uint8_t* reference, uint32_t width, uint32_t height);

// A zero-filled owned buffer of exactly `size` bytes.
ByteBuffer zeroed_buffer(uint64_t size);

namespace detail {
// C4, C8 or C14X2 levels decoded straight to RGBA8 through `colors` (0x4000
// packed RGBA8 entries, one for every index the formats can hold), into `out`
// of mip_chain_texel_count x 4 bytes. Bounded by the input's length like
// convert_texture.
void convert_indices_to_rgba(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count, ByteSpan data,
                             const uint32_t* colors, uint8_t* out);
}  // namespace detail

}  // namespace platform::texture
