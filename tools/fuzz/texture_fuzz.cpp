// libFuzzer target for GX texture and palette conversion of data from the
// disc and from mods: any bytes, in every format, with sizes from the input.
// The conversion may leave texels zero; reading past the input is a failure.
//
// Input: byte 0 the format (modulo the list below), bytes 1-2 and 3-4 the
// width and height (little-endian, at most 1024 each), byte 5 the mip count
// (modulo 12), byte 6 the device features (bit 0 swizzle, bit 1 BC), byte 7
// the palette format (modulo 3) and entry count (high bits); the rest is the
// image, whose last quarter also serves as the palette.
#include <cstddef>
#include <cstdint>

#include "platform/texture/palette.h"
#include "platform/texture/texture_convert.h"

namespace {

namespace tex = platform::texture;

constexpr uint32_t kFormats[] = {tex::kTfI4,    tex::kTfI8,     tex::kTfIA4,    tex::kTfIA8,    tex::kTfRGB565,
                                 tex::kTfRGB5A3, tex::kTfRGBA8,  tex::kTfC4,     tex::kTfC8,     tex::kTfC14X2,
                                 tex::kTfCMPR,  tex::kTfR8Pc,   tex::kTfRG8Pc,  tex::kTfRGBA8Pc, tex::kTfBC1Pc};
constexpr size_t kHeader = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const uint32_t format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const uint32_t width = uint32_t(data[1] | data[2] << 8) % 1025;
    const uint32_t height = uint32_t(data[3] | data[4] << 8) % 1025;
    const uint32_t mips = data[5] % 12;
    const tex::TextureFeatures features{(data[6] & 1) != 0, (data[6] & 2) != 0};
    const tex::ByteSpan image{data + kHeader, size - kHeader};

    tex::ConvertedTexture converted = tex::convert_texture(format, width, height, mips, image, features);
    if (converted.data.length > 0) {
        volatile uint8_t sink = converted.data.data[converted.data.length - 1];
        (void)sink;
    }
    if (format == tex::kTfC4 || format == tex::kTfC8 || format == tex::kTfC14X2) {
        const size_t palette_bytes = image.length / 4;
        const tex::ByteSpan palette{data + size - palette_bytes, palette_bytes};
        const uint16_t entries = uint16_t((data[7] >> 2) * 260);
        const tex::ConvertedTexture colours =
            tex::convert_palette_texture(format, width, height, mips, image, data[7] % 3, entries, palette);
        (void)colours;
    }
    return 0;
}
