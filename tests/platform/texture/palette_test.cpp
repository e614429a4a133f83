// GX palettes and palette textures looked up on the CPU; expected colours are
// worked out by hand from the entry encodings.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/texture/palette.h"
#include "tests/support/platform_byte_span.h"

namespace {

using namespace platform::texture;
using Rgba = std::array<uint8_t, 4>;
using Bytes = std::vector<uint8_t>;

using test_support::span;

Rgba at(const ConvertedTexture& t, uint64_t i) {
    const uint8_t* p = t.data.data + i * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(Palette, EntriesDecodeByTheirPaletteFormat) {
    EXPECT_EQ(tlut_texture_format(0), 3u);
    EXPECT_EQ(tlut_texture_format(1), 4u);
    EXPECT_EQ(tlut_texture_format(2), 5u);

    Bytes ia8(32, 0);
    ia8[6] = 0x80, ia8[7] = 0xFF;
    const ConvertedTexture p = convert_tlut(3, 16, span(ia8));
    EXPECT_EQ(p.format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
    EXPECT_EQ(p.width, 16u);
    EXPECT_EQ(p.height, 1u);
    ASSERT_EQ(p.data.length, 64u);
    EXPECT_EQ(at(p, 3), (Rgba{255, 255, 255, 128}));

    const ConvertedTexture rgb = convert_tlut(4, 2, span(Bytes{0x84, 0x10, 0x07, 0xE0}));
    EXPECT_EQ(at(rgb, 0), (Rgba{132, 130, 132, 255}));
    EXPECT_EQ(at(rgb, 1), (Rgba{0, 255, 0, 255}));

    const ConvertedTexture a3 = convert_tlut(5, 3, span(Bytes{0x3F, 0x00, 0xFC, 0x1F, 0x00, 0x00}));
    EXPECT_EQ(at(a3, 0), (Rgba{255, 0, 0, 0x6D}));
    EXPECT_EQ(at(a3, 1), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(at(a3, 2), (Rgba{0, 0, 0, 0}));

    EXPECT_EQ(convert_tlut(3, 0, span(ia8)).data.length, 0u);
    // A palette cut short: the entries past the data stay transparent black.
    const ConvertedTexture cut = convert_tlut(4, 4, span(Bytes{0xF8, 0x00, 0xF8}));
    EXPECT_EQ(at(cut, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(cut, 1), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(cut, 3), (Rgba{0, 0, 0, 0}));
}

TEST(Palette, PaletteTexturesLookUpEachIndexAndBlankTheOnesPastTheEnd) {
    // C8 with 16 RGB565 entries of red: indices 16 and up give transparent black.
    Bytes palette;
    for (int i = 0; i < 16; ++i) palette.insert(palette.end(), {0xF8, 0x00});
    Bytes c8(32);
    for (size_t i = 0; i < 32; ++i) c8[i] = uint8_t(i * 8);  // 0, 8, 16, ...
    const ConvertedTexture t = convert_palette_texture(kTfC8, 8, 4, 1, span(c8), 1, 16, span(palette));
    EXPECT_EQ(t.format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
    EXPECT_EQ(t.width, 8u);
    ASSERT_EQ(t.data.length, 32u * 4);
    EXPECT_EQ(at(t, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(t, 1), (Rgba{255, 0, 0, 255}));
    for (uint64_t i = 2; i < 32; ++i) EXPECT_EQ(at(t, i), (Rgba{0, 0, 0, 0})) << i;

    // C14X2: the top two bits are dropped, so 0xC005 looks up entry 5.
    Bytes ia8(16, 0);
    ia8[10] = 0x40, ia8[11] = 0x20;
    Bytes c14(32, 0);
    c14[0] = 0xC0, c14[1] = 0x05;
    const ConvertedTexture t14 = convert_palette_texture(kTfC14X2, 4, 4, 1, span(c14), 0, 8, span(ia8));
    EXPECT_EQ(at(t14, 0), (Rgba{0x20, 0x20, 0x20, 0x40}));

    // 10 x 5 C8 ends inside its second tile column and row; the fourth tile is
    // missing from the data, so its one stored texel stays zero.
    Bytes tiles(96, 0);
    tiles[32 + 1 * 8 + 1] = 1;  // tile 1, texel (1, 1) -> (9, 1)
    tiles[64] = 1;              // tile 2, texel (0, 0) -> (0, 4)
    Bytes two = {0x00, 0x1F, 0xF8, 0x00};  // entry 0 blue, entry 1 red
    const ConvertedTexture odd = convert_palette_texture(kTfC8, 10, 5, 1, span(tiles), 1, 2, span(two));
    ASSERT_EQ(odd.data.length, 50u * 4);
    EXPECT_EQ(at(odd, 1 * 10 + 9), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(odd, 1 * 10 + 8), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(odd, 4 * 10 + 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(odd, 4 * 10 + 8), (Rgba{0, 0, 0, 0}));

    // An index past a palette cut short reads nothing past its data.
    const ConvertedTexture cut = convert_palette_texture(kTfC8, 8, 4, 1, span(c8), 1, 200, span(Bytes{0xF8, 0x00}));
    EXPECT_EQ(at(cut, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(cut, 1), (Rgba{0, 0, 0, 0}));
}

TEST(Palette, EmptyPaletteOrNoIndicesGiveTheEmptyResult) {
    const Bytes c8(32, 1);
    for (const ConvertedTexture& t :
         {convert_palette_texture(kTfC8, 8, 4, 1, span(c8), 2, 0, span(Bytes(2))),
          convert_palette_texture(kTfC8, 0, 4, 1, span(c8), 2, 4, span(Bytes(8)))}) {
        EXPECT_EQ(t.format, 0u);
        EXPECT_EQ(t.width, 0u);
        EXPECT_EQ(t.height, 0u);
        EXPECT_EQ(t.mip_count, 1u);
        EXPECT_EQ(t.data.length, 0u);
        EXPECT_TRUE(t.data.owned);
        EXPECT_FALSE(t.has_arbitrary_mips);
    }
}

TEST(Palette, ArbitraryMipsAreJudgedOnTheLookedUpColours) {
    // Two-level 8 x 8 C4 (level 1 is 4 x 4, one more tile). Entry 0 black, entry 1 white.
    const Bytes palette = {0x00, 0x00, 0xFF, 0xFF};
    Bytes same(64, 0x00), other(64, 0x00);
    for (size_t i = 32; i < 64; ++i) other[i] = 0x11;
    const ConvertedTexture plain = convert_palette_texture(kTfC4, 8, 8, 2, span(same), 1, 2, span(palette));
    ASSERT_EQ(plain.data.length, (64u + 16u) * 4);
    EXPECT_FALSE(plain.has_arbitrary_mips);
    const ConvertedTexture odd = convert_palette_texture(kTfC4, 8, 8, 2, span(other), 1, 2, span(palette));
    EXPECT_EQ(at(odd, 64), (Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(odd.has_arbitrary_mips);
}

TEST(PaletteDeath, UnsupportedFormatsEndTheProgram) {
    EXPECT_DEATH(tlut_texture_format(3), "tlut_texture_format: unsupported tlut format GXTlutFmt\\(3\\)");
    EXPECT_DEATH(convert_tlut(6, 4, ByteSpan{}), "convert_tlut: unsupported tlut format 6");
}

}  // namespace
