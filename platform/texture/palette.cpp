/*
 * Turns palette entries into RGBA8 colours on the CPU and looks palette indices up through them. A
 * palette texture first has its entries decoded into one row, which is copied into a table wide
 * enough for a 14-bit index; the index data of all levels is then resolved through that table in
 * one pass. Formats outside the accepted ones end in a fatal log, while a texture without texels
 * or a palette without entries gives a result of format 0 that callers can test for.
 */
#include "platform/texture/palette.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/log.h"
#include "platform/gpu/webgpu.h"
#include "platform/gx/gx_names.h"
#include "platform/texture/colour16.h"

namespace platform::texture {

namespace {

const platform::LogModule kLog{"platform::gfx"};

ConvertedTexture empty_result() {
    ConvertedTexture result;
    result.format = 0;
    result.width = 0;
    result.height = 0;
    result.mip_count = 1;
    return result;
}

}  // namespace

uint32_t tlut_texture_format(uint32_t tlut_format) {
    if (tlut_format > 2)
        kLog.fatal("tlut_texture_format: unsupported tlut format {}", platform::gx::tlut_format_name(tlut_format));
    // The sum works because the three texture formats are consecutive and in the same order as the
    // palette formats: 2 becomes 3 + 2 = 5.
    return tlut_format + kTfIA8;
}

ConvertedTexture convert_tlut(uint32_t texture_format, uint32_t entry_count, ByteSpan data) {
    if (texture_format != kTfIA8 && texture_format != kTfRGB565 && texture_format != kTfRGB5A3)
        kLog.fatal("convert_tlut: unsupported tlut format {}", texture_format);
    // With the length at zero no entry counts as present, so the loop below never touches the null
    // pointer.
    if (data.data == nullptr) data.length = 0;
    ConvertedTexture result;
    result.format = WGPUTextureFormat_RGBA8Unorm;
    result.width = entry_count;
    result.height = 1;
    result.mip_count = 1;
    // Widened before the multiply, so a large 32-bit entry count cannot wrap to a small buffer.
    result.data = zeroed_buffer(uint64_t(entry_count) * 4);
    // A palette cut short keeps its missing entries transparent black.
    const uint64_t present = std::min<uint64_t>(entry_count, data.length / 2);
    // The halved length drops an odd trailing byte: 5 bytes hold 2 entries.
    for (uint64_t i = 0; i < present; ++i) {
        const uint8_t* entry = data.data + 2 * i;
        uint8_t* out = result.data.data + 4 * i;
        const uint16_t v = uint16_t(entry[0] << 8 | entry[1]);
        if (texture_format == kTfIA8) {
            // IA8 keeps alpha in the high byte and intensity in the low one: bytes 80 FF give
            // white with alpha 0x80.
            out[0] = out[1] = out[2] = entry[1];
            out[3] = entry[0];
            continue;
        }
        const uint32_t rgba = texture_format == kTfRGB565 ? rgb565_rgba(v) : rgb5a3_rgba(v);
        std::memcpy(out, &rgba, 4);
    }
    return result;
}

ConvertedTexture convert_palette_texture(uint32_t texture_format, uint32_t width, uint32_t height,
                                         uint32_t mip_count, ByteSpan texture_data, uint32_t tlut_format,
                                         uint16_t entry_count, ByteSpan palette_data) {
    const bool palette_format = texture_format == kTfC4 || texture_format == kTfC8 || texture_format == kTfC14X2;
    if (!palette_format) {
        // Not indices: convert_texture refuses an unknown format; a colour format has
        // no indices to look up and gives the empty result.
        const ConvertedTexture other =
            convert_texture(texture_format, width, height, mip_count, texture_data, TextureFeatures{});
        (void)other;
        return empty_result();
    }
    const uint64_t texels = mip_chain_texel_count(width, height, mip_count);
    if (texels == 0) return empty_result();
    const ConvertedTexture palette = convert_tlut(tlut_texture_format(tlut_format), entry_count, palette_data);
    if (palette.data.length == 0) return empty_result();

    // Every index the formats can hold (14 bits at most) gets a colour; the ones
    // at or past the entry count stay transparent black.
    std::vector<uint32_t> lookup(0x4000, 0);
    // The clamp keeps the copy inside the table: a 16-bit count can reach 65535, but only 16384
    // entries fit.
    std::memcpy(lookup.data(), palette.data.data, std::min<uint64_t>(entry_count, 0x4000) * 4);

    ConvertedTexture result;
    result.format = WGPUTextureFormat_RGBA8Unorm;
    result.width = width;
    result.height = height;
    result.mip_count = mip_count;
    // The conversion below gets a bare pointer without a size, so this buffer must already hold 4
    // bytes for each texel of every level.
    result.data = zeroed_buffer(texels * 4);
    // Indices and lookup in one pass, straight into the colour buffer.
    detail::convert_indices_to_rgba(texture_format, width, height, mip_count, texture_data, lookup.data(),
                                    result.data.data);
    // Runs on the looked-up colours, since neighbouring index values say nothing about how alike
    // their colours are.
    result.has_arbitrary_mips =
        detect_arbitrary_mips(width, height, mip_count, ByteSpan{result.data.data, result.data.length});
    return result;
}

}  // namespace platform::texture
