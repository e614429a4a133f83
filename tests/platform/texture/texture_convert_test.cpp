// GX texture conversion: expected texels are worked out by hand from each
// format's bit layout, never from the converter's own helpers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/texture/palette.h"
#include "platform/texture/texture_convert.h"
#include "tests/support/platform_byte_span.h"

namespace {

using namespace platform::texture;
using Rgba = std::array<uint8_t, 4>;
using Bytes = std::vector<uint8_t>;

const TextureFeatures kNoFeatures{};
const TextureFeatures kAllFeatures{true, true};

using test_support::span;

ConvertedTexture convert(uint32_t format, uint32_t w, uint32_t h, uint32_t mips, const Bytes& bytes,
                         const TextureFeatures& features = kNoFeatures) {
    return convert_texture(format, w, h, mips, span(bytes), features);
}

// Texel (x, y) of an RGBA8 level that starts `offset` texels into the output.
Rgba texel(const ConvertedTexture& t, uint32_t width, uint32_t x, uint32_t y, uint64_t offset = 0) {
    const uint8_t* p = t.data.data + (offset + uint64_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

uint16_t index_at(const ConvertedTexture& t, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = t.data.data + (uint64_t(y) * width + x) * 2;
    return uint16_t(p[0] | p[1] << 8);
}

bool all_zero(const uint8_t* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

struct TexelCase {
    uint32_t x, y;
    Rgba rgba;
};

struct SingleTileCase {
    const char* name;
    uint32_t format, width, height;
    Bytes tile;  // filled by the setup below
    std::vector<TexelCase> texels;
};

Bytes tile_with(size_t size, std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    Bytes tile(size, 0);
    for (auto [at, value] : bytes) tile[at] = value;
    return tile;
}

Bytes counting(size_t size, uint32_t step = 1) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = uint8_t(i * step);
    return out;
}

TEST(TextureConvert, ColourAndIntensityFormatsDecodeEachTexelByTheirBitLayout) {
    const std::vector<SingleTileCase> cases = {
        {"I4", kTfI4, 8, 8, tile_with(32, {{0, 0x1F}, {4, 0xA0}, {31, 0x3C}}),
         {{0, 0, {0x11, 0x11, 0x11, 0x11}}, {1, 0, {255, 255, 255, 255}}, {0, 1, {0xAA, 0xAA, 0xAA, 0xAA}},
          {1, 1, {0, 0, 0, 0}}, {6, 7, {0x33, 0x33, 0x33, 0x33}}, {7, 7, {0xCC, 0xCC, 0xCC, 0xCC}}}},
        {"I8", kTfI8, 8, 4, counting(32, 8), {{1, 0, {8, 8, 8, 8}}, {0, 1, {64, 64, 64, 64}}, {7, 3, {248, 248, 248, 248}}}},
        {"IA4", kTfIA4, 8, 4, tile_with(32, {{0, 0x5A}, {9, 0xF0}}),
         {{0, 0, {0xAA, 0xAA, 0xAA, 0x55}}, {1, 1, {0, 0, 0, 255}}, {2, 0, {0, 0, 0, 0}}}},
        {"IA8", kTfIA8, 4, 4, tile_with(32, {{0, 0x80}, {1, 0x40}, {10, 0x12}, {11, 0x34}}),
         {{0, 0, {0x40, 0x40, 0x40, 0x80}}, {1, 1, {0x34, 0x34, 0x34, 0x12}}}},
        {"RGB565", kTfRGB565, 4, 4,
         tile_with(32, {{0, 0xF8}, {2, 0x07}, {3, 0xE0}, {5, 0x1F}, {30, 0x84}, {31, 0x10}}),
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 255, 0, 255}}, {2, 0, {0, 0, 255, 255}}, {3, 3, {132, 130, 132, 255}},
          {3, 0, {0, 0, 0, 255}}}},
        {"RGB5A3", kTfRGB5A3, 4, 4,
         tile_with(32, {{0, 0x80}, {2, 0x7F}, {3, 0xFF}, {6, 0x3F}, {8, 0xFC}, {10, 0x5A}, {11, 0x5F}}),
         {{0, 0, {0, 0, 0, 255}},
          {1, 0, {255, 255, 255, 255}},
          {2, 0, {0, 0, 0, 0}},
          {3, 0, {255, 0, 0, 0x6D}},
          {0, 1, {255, 0, 0, 255}},
          // 0x5A5F: a = 5 -> 0xB6, R = 0xA * 17, G = 5 * 17, B = 0xF * 17
          {1, 1, {0xAA, 0x55, 0xFF, 0xB6}}}},
        {"RGBA8", kTfRGBA8, 4, 4, counting(64),
         {{0, 0, {1, 32, 33, 0}}, {2, 1, {13, 44, 45, 12}}, {3, 3, {31, 62, 63, 30}}}},
    };
    for (const SingleTileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvertedTexture t = convert(c.format, c.width, c.height, 1, c.tile);
        EXPECT_EQ(t.format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
        EXPECT_EQ(t.width, c.width);
        EXPECT_EQ(t.height, c.height);
        EXPECT_EQ(t.mip_count, 1u);
        EXPECT_TRUE(t.data.owned);
        ASSERT_EQ(t.data.length, uint64_t(c.width) * c.height * 4);
        for (const TexelCase& e : c.texels) EXPECT_EQ(texel(t, c.width, e.x, e.y), e.rgba) << e.x << "," << e.y;
        EXPECT_FALSE(t.has_arbitrary_mips);
    }
}

TEST(TextureConvert, TilesAreStoredRowByRowAndPaddingIsReadPast) {
    // 16 x 8 I8: four 8 x 4 tiles, each filled with its own value.
    Bytes data;
    for (uint8_t v : {10, 20, 30, 40}) data.insert(data.end(), 32, v);
    const ConvertedTexture t = convert(kTfI8, 16, 8, 1, data);
    EXPECT_EQ(texel(t, 16, 7, 3)[0], 10);
    EXPECT_EQ(texel(t, 16, 8, 0)[0], 20);
    EXPECT_EQ(texel(t, 16, 0, 4)[0], 30);
    EXPECT_EQ(texel(t, 16, 15, 7)[0], 40);

    // 6 x 6 I4 ends inside its one tile: 36 texels, each tile row still 4 bytes.
    Bytes i4(32, 0);
    i4[4] = 0x01, i4[5] = 0x23, i4[6] = 0x45, i4[7] = 0x67;  // texel row 1
    const ConvertedTexture small = convert(kTfI4, 6, 6, 1, i4);
    ASSERT_EQ(small.data.length, 36u * 4);
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(texel(small, 6, x, 1)[0], x * 17) << x;
    EXPECT_EQ(texel(small, 6, 0, 2)[0], 0);  // texels 6 and 7 of row 1 were not stored here

    // 5 x 3 RGB565: two tiles side by side; the second supplies column 4 only.
    Bytes rgb(64, 0);
    rgb[32 + 2 * 8] = 0x07, rgb[32 + 2 * 8 + 1] = 0xE0;  // tile 1, texel (0, 2): green
    rgb[2 * 3] = 0xF8;                                   // tile 0, texel (3, 0): red
    const ConvertedTexture odd = convert(kTfRGB565, 5, 3, 1, rgb);
    ASSERT_EQ(odd.data.length, 15u * 4);
    EXPECT_EQ(texel(odd, 5, 4, 2), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(texel(odd, 5, 3, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(texel(odd, 5, 4, 0), (Rgba{0, 0, 0, 255}));
}

// The tiled texels are decoded eight at a time and palette entries one by one;
// every 16-bit colour must come out the same both ways, in every lane.
TEST(TextureConvert, EverySixteenBitColourDecodesAsItsPaletteEntryDoes) {
    Bytes values(65536 * 2);
    for (uint32_t v = 0; v < 65536; ++v) values[2 * v] = uint8_t(v >> 8), values[2 * v + 1] = uint8_t(v);
    for (uint32_t format : {kTfRGB565, kTfRGB5A3}) {
        SCOPED_TRACE(format);
        // 256 x 256 texels: 4 x 4 tiles of 16 consecutive values, 64 tiles a row.
        const ConvertedTexture tiled = convert(format, 256, 256, 1, values);
        const ConvertedTexture palette = convert_tlut(format, 65536, span(values));
        ASSERT_EQ(palette.data.length, 65536u * 4);
        uint32_t mismatches = 0;
        for (uint32_t v = 0; v < 65536 && mismatches < 5; ++v) {
            const uint32_t tile = v / 16, i = v % 16;
            const uint32_t x = tile % 64 * 4 + i % 4, y = tile / 64 * 4 + i / 4;
            const uint8_t* p = palette.data.data + 4 * v;
            if (texel(tiled, 256, x, y) != Rgba{p[0], p[1], p[2], p[3]}) {
                ++mismatches;
                ADD_FAILURE() << "colour 0x" << std::hex << v;
            }
        }
    }
}

// One 8 x 8 CMPR tile: four blocks (top-left, top-right, bottom-left, bottom-right).
Bytes cmpr_tile() {
    return {
        // white over black: four colours
        0xFF, 0xFF, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00,
        // red twice: three colours, index 3 is red with alpha 0
        0xF8, 0x00, 0xF8, 0x00, 0xFF, 0x00, 0x00, 0x00,
        // blue below red: three colours
        0x00, 0x1F, 0xF8, 0x00, 0x80, 0x00, 0x00, 0x00,
        // red over green: four colours, last row 01 00 11 10
        0xF8, 0x00, 0x07, 0xE0, 0x00, 0x00, 0x00, 0x4E,
    };
}

TEST(TextureConvert, CmprDecodesFourAndThreeColourBlocksInQuarterOrder) {
    const ConvertedTexture t = convert(kTfCMPR, 8, 8, 1, cmpr_tile());
    ASSERT_EQ(t.format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
    const std::vector<TexelCase> expected = {
        {0, 0, {255, 255, 255, 255}}, {1, 0, {0, 0, 0, 255}},   {2, 0, {159, 159, 159, 255}},
        {3, 0, {95, 95, 95, 255}},    {0, 1, {255, 255, 255, 255}},
        {4, 0, {255, 0, 0, 0}},       {7, 0, {255, 0, 0, 0}},   {4, 1, {255, 0, 0, 255}},
        {0, 4, {127, 0, 127, 255}},   {1, 4, {0, 0, 255, 255}},
        {4, 7, {0, 255, 0, 255}},     {5, 7, {255, 0, 0, 255}}, {6, 7, {95, 159, 0, 255}},
        {7, 7, {159, 95, 0, 255}},
    };
    for (const TexelCase& e : expected) EXPECT_EQ(texel(t, 8, e.x, e.y), e.rgba) << e.x << "," << e.y;

    // A 4 x 4 level reads the whole tile and uses its top-left block only.
    const ConvertedTexture quarter = convert(kTfCMPR, 4, 4, 1, cmpr_tile());
    ASSERT_EQ(quarter.data.length, 16u * 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(texel(quarter, 4, x, y), texel(t, 8, x, y));
}

TEST(TextureConvert, PaletteFormatsWidenToSixteenBitIndices) {
    Bytes c4(32, 0);
    c4[0] = 0xA5;
    c4[31] = 0x0F;
    const ConvertedTexture t4 = convert(kTfC4, 8, 8, 1, c4);
    EXPECT_EQ(t4.format, uint32_t(WGPUTextureFormat_R16Sint));
    ASSERT_EQ(t4.data.length, 64u * 2);
    EXPECT_EQ(index_at(t4, 8, 0, 0), 10);
    EXPECT_EQ(index_at(t4, 8, 1, 0), 5);
    EXPECT_EQ(index_at(t4, 8, 7, 7), 15);

    const ConvertedTexture t8 = convert(kTfC8, 8, 4, 1, counting(32, 7));
    EXPECT_EQ(index_at(t8, 8, 7, 3), uint8_t(31 * 7));
    EXPECT_EQ(index_at(t8, 8, 1, 1), 9 * 7);

    const ConvertedTexture t14 = convert(kTfC14X2, 4, 4, 1, tile_with(32, {{0, 0xFF}, {1, 0xFF}, {2, 0xC0}, {3, 0x05}, {30, 0x12}, {31, 0x34}}));
    EXPECT_EQ(index_at(t14, 4, 0, 0), 0x3FFF);
    EXPECT_EQ(index_at(t14, 4, 1, 0), 5);
    EXPECT_EQ(index_at(t14, 4, 3, 3), 0x1234);
}

TEST(TextureConvert, PcFormatsPassThroughWhenTheDeviceCanSampleThem) {
    const Bytes r8 = {1, 2, 3, 4};
    const ConvertedTexture as_r8 = convert(kTfR8Pc, 2, 2, 1, r8, kAllFeatures);
    EXPECT_EQ(as_r8.format, uint32_t(WGPUTextureFormat_R8Unorm));
    EXPECT_EQ(as_r8.data.length, 0u);
    EXPECT_TRUE(as_r8.data.owned);
    const ConvertedTexture r8_rgba = convert(kTfR8Pc, 2, 2, 1, r8);
    EXPECT_EQ(r8_rgba.format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
    EXPECT_EQ(texel(r8_rgba, 2, 1, 1), (Rgba{4, 4, 4, 4}));

    const Bytes rg8 = {10, 20, 30, 40};
    EXPECT_EQ(convert(kTfRG8Pc, 2, 1, 1, rg8, kAllFeatures).format, uint32_t(WGPUTextureFormat_RG8Unorm));
    EXPECT_EQ(convert(kTfRG8Pc, 2, 1, 1, rg8, kAllFeatures).data.length, 0u);
    const ConvertedTexture rg_rgba = convert(kTfRG8Pc, 2, 1, 1, rg8);
    EXPECT_EQ(texel(rg_rgba, 2, 1, 0), (Rgba{30, 30, 30, 40}));

    for (const TextureFeatures& f : {kNoFeatures, kAllFeatures}) {
        const ConvertedTexture rgba = convert(kTfRGBA8Pc, 1, 1, 1, Bytes{1, 2, 3, 4}, f);
        EXPECT_EQ(rgba.format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
        EXPECT_EQ(rgba.data.length, 0u);
    }
    const Bytes bc1(8, 0x11);
    const ConvertedTexture as_bc1 = convert(kTfBC1Pc, 4, 4, 1, bc1, kAllFeatures);
    EXPECT_EQ(as_bc1.format, uint32_t(WGPUTextureFormat_BC1RGBAUnorm));
    EXPECT_EQ(as_bc1.data.length, 0u);

    // R8 and RG8 expansions cover every level at once.
    const ConvertedTexture chain = convert(kTfR8Pc, 2, 2, 2, Bytes{1, 2, 3, 4, 9});
    ASSERT_EQ(chain.data.length, 5u * 4);
    EXPECT_EQ(texel(chain, 1, 0, 0, 4), (Rgba{9, 9, 9, 9}));
}

TEST(TextureConvert, Bc1DecodesLittleEndianBlocksWithoutTheDeviceFeature) {
    // Four colours: white over black; texel (0,0) index 2, (1,0) index 3, (0,1) index 1.
    const Bytes four = {0xFF, 0xFF, 0x00, 0x00, 0x0E, 0x01, 0x00, 0x00};
    const ConvertedTexture t = convert(kTfBC1Pc, 4, 4, 1, four);
    ASSERT_EQ(t.format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
    EXPECT_EQ(texel(t, 4, 0, 0), (Rgba{159, 159, 159, 255}));
    EXPECT_EQ(texel(t, 4, 1, 0), (Rgba{95, 95, 95, 255}));
    EXPECT_EQ(texel(t, 4, 0, 1), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(texel(t, 4, 2, 0), (Rgba{255, 255, 255, 255}));

    // Three colours (equal endpoints, blue): index 3 is transparent black, index 2 the blend.
    const Bytes three = {0x1F, 0x00, 0x1F, 0x00, 0x0E, 0x00, 0x00, 0x00};
    const ConvertedTexture t3 = convert(kTfBC1Pc, 4, 4, 1, three);
    EXPECT_EQ(texel(t3, 4, 0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(texel(t3, 4, 1, 0), (Rgba{0, 0, 0, 0}));

    // 5 x 5: four blocks row by row; block 3 supplies texel (4, 4) only.
    Bytes blocks(32, 0);
    blocks[24] = 0x00, blocks[25] = 0xF8;  // block 3: colour 0 red, every index 0
    const ConvertedTexture odd = convert(kTfBC1Pc, 5, 5, 1, blocks);
    ASSERT_EQ(odd.data.length, 25u * 4);
    EXPECT_EQ(texel(odd, 5, 4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(texel(odd, 5, 3, 3), (Rgba{0, 0, 0, 255}));
}

TEST(TextureConvert, MipChainTexelCountHalvesEachSizeDownToOne) {
    struct Case {
        uint32_t w, h, mips;
        uint64_t texels;
    };
    for (const Case& c : {Case{8, 8, 0, 64}, Case{8, 8, 1, 64}, Case{8, 8, 4, 85}, Case{4, 1, 3, 7},
                          Case{1, 1, 5, 5}, Case{0, 4, 3, 0}, Case{1024, 1024, 11, 1398101},
                          Case{1, 1, 0xFFFFFFFF, 0xFFFFFFFF}})
        EXPECT_EQ(mip_chain_texel_count(c.w, c.h, c.mips), c.texels) << c.w << "x" << c.h << " " << c.mips;
}

TEST(TextureConvert, MipLevelsFollowEachOtherInInputAndOutput) {
    // I8 8 x 4 base and its 4 x 2 level, each one tile.
    Bytes data(32, 0x10);
    const Bytes level1 = counting(32);
    data.insert(data.end(), level1.begin(), level1.end());
    const ConvertedTexture t = convert(kTfI8, 8, 4, 2, data);
    ASSERT_EQ(t.data.length, (32u + 8u) * 4);
    EXPECT_EQ(texel(t, 8, 7, 3)[0], 0x10);
    EXPECT_EQ(texel(t, 4, 0, 0, 32)[0], 0);
    EXPECT_EQ(texel(t, 4, 3, 1, 32)[0], 11);  // tile row 1 starts at byte 8; padding columns skipped
}

// An RGBA8 tile holding a 4 x 4 picture (texels outside w x h stay zero).
Bytes rgba8_tile(const std::vector<Rgba>& picture, uint32_t w) {
    Bytes tile(64, 0);
    for (size_t i = 0; i < picture.size(); ++i) {
        const size_t t = (i / w) * 4 + i % w;
        tile[2 * t] = picture[i][3];
        tile[2 * t + 1] = picture[i][0];
        tile[32 + 2 * t] = picture[i][1];
        tile[33 + 2 * t] = picture[i][2];
    }
    return tile;
}

TEST(TextureConvert, ArbitraryMipsAreFoundByComparingWithTheFilteredBase) {
    std::vector<Rgba> base;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) base.push_back({uint8_t(x * 60), uint8_t(y * 50 + 3), 100, 255});
    std::vector<Rgba> filtered, other;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) {
            Rgba avg{};
            for (int c = 0; c < 4; ++c) {
                const int sum = base[(2 * y) * 4 + 2 * x][c] + base[(2 * y) * 4 + 2 * x + 1][c] +
                                base[(2 * y + 1) * 4 + 2 * x][c] + base[(2 * y + 1) * 4 + 2 * x + 1][c];
                avg[c] = uint8_t((sum + 2) >> 2);
            }
            filtered.push_back(avg);
            other.push_back({uint8_t(255 - avg[0]), uint8_t(255 - avg[1]), avg[2], avg[3]});
        }
    Bytes plain = rgba8_tile(base, 4), odd = plain;
    const Bytes plain1 = rgba8_tile(filtered, 2), odd1 = rgba8_tile(other, 2);
    plain.insert(plain.end(), plain1.begin(), plain1.end());
    odd.insert(odd.end(), odd1.begin(), odd1.end());

    const ConvertedTexture a = convert(kTfRGBA8, 4, 4, 2, plain);
    EXPECT_EQ(texel(a, 2, 1, 1, 16), filtered[3]);
    EXPECT_FALSE(a.has_arbitrary_mips);
    EXPECT_TRUE(convert(kTfRGBA8, 4, 4, 2, odd).has_arbitrary_mips);
    EXPECT_FALSE(convert(kTfRGBA8, 4, 4, 1, odd).has_arbitrary_mips);
    // Palette indices are never judged, whatever their levels hold.
    EXPECT_FALSE(convert(kTfC8, 8, 4, 2, Bytes(64, 0x55)).has_arbitrary_mips);
}

TEST(TextureConvert, DownsampleRepeatsTheLastRowAndColumn) {
    Bytes source(3 * 3 * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 5);
    const ByteBuffer down = downsample_rgba8(source.data(), 3, 3, 2, 2);
    ASSERT_EQ(down.length, 16u);
    // (0,0): texels (0,0), (1,0), (0,1), (1,1) -> bytes 0, 4, 12, 16 (x5), rounded.
    EXPECT_EQ(down.data[0], (0 + 20 + 60 + 80 + 2) >> 2);
    // (1,1): column and row 2 repeated -> texel (2,2) itself.
    EXPECT_EQ(down.data[12], source[(2 * 3 + 2) * 4]);
    EXPECT_EQ(downsample_rgba8(source.data(), 3, 3, 0, 1).length, 0u);

    const Bytes white(16, 255), black(16, 0);
    EXPECT_NEAR(mip_level_difference(white.data(), black.data(), 2, 2), 99.6, 0.05);
    EXPECT_EQ(mip_level_difference(white.data(), white.data(), 2, 2), 0.0f);
}

TEST(TextureConvert, TruncatedInputConvertsOnlyAsFarAsItsBytesGo) {
    // 16 x 4 I8 needs two tiles; only the first is present.
    const Bytes half_data(32, 0x7F);
    const ConvertedTexture t = convert(kTfI8, 16, 4, 1, half_data);
    ASSERT_EQ(t.data.length, 64u * 4);
    EXPECT_EQ(texel(t, 16, 7, 3), (Rgba{0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(texel(t, 16, 8, 0), (Rgba{0, 0, 0, 0}));

    // A tile cut short is not decoded at all, in every tiled format.
    for (uint32_t format : {kTfI4, kTfI8, kTfIA4, kTfIA8, kTfRGB565, kTfRGB5A3, kTfRGBA8, kTfC4, kTfC8, kTfC14X2,
                            kTfCMPR}) {
        const ConvertedTexture cut = convert(format, 8, 8, 3, Bytes(31, 0xFF));
        ASSERT_EQ(cut.data.length, mip_chain_texel_count(8, 8, 3) * (format >= kTfC4 && format <= kTfC14X2 ? 2 : 4))
            << format;
        EXPECT_TRUE(all_zero(cut.data.data, cut.data.length)) << format;
        const ConvertedTexture none = convert_texture(format, 8, 8, 1, ByteSpan{nullptr, 100}, kNoFeatures);
        EXPECT_TRUE(all_zero(none.data.data, none.data.length)) << format;
    }

    // A mip chain whose last levels are missing keeps them zero.
    const ConvertedTexture chain = convert(kTfI8, 8, 4, 3, Bytes(32, 0x40));
    EXPECT_EQ(texel(chain, 8, 0, 0)[0], 0x40);
    EXPECT_TRUE(all_zero(chain.data.data + 32 * 4, (8 + 2) * 4));

    // Linear formats stop at the last whole texel or block.
    const ConvertedTexture rg = convert(kTfRG8Pc, 2, 2, 1, Bytes{1, 2, 3});
    EXPECT_EQ(texel(rg, 2, 0, 0), (Rgba{1, 1, 1, 2}));
    EXPECT_EQ(texel(rg, 2, 1, 0), (Rgba{0, 0, 0, 0}));
    const ConvertedTexture bc = convert(kTfBC1Pc, 8, 4, 1, Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(texel(bc, 8, 0, 0)[3], 255);
    EXPECT_TRUE(all_zero(bc.data.data + 4 * 4, 4 * 4));

    // Data the GPU would take as it is comes back whole-sized with the missing part zero.
    for (const auto& [format, features, needed] :
         {std::tuple{kTfRGBA8Pc, kNoFeatures, 16u}, std::tuple{kTfR8Pc, kAllFeatures, 4u},
          std::tuple{kTfRG8Pc, kAllFeatures, 8u}, std::tuple{kTfBC1Pc, kAllFeatures, 8u}}) {
        const ConvertedTexture padded = convert(format, 2, 2, 1, Bytes{9, 9}, features);
        ASSERT_EQ(padded.data.length, needed) << format;
        EXPECT_EQ(padded.data.data[1], 9);
        EXPECT_TRUE(all_zero(padded.data.data + 2, needed - 2)) << format;
    }
    EXPECT_FALSE(detect_arbitrary_mips(4, 4, 2, ByteSpan{half_data.data(), half_data.size()}));
}

TEST(TextureConvertDeath, UnknownFormatEndsTheProgram) {
    EXPECT_DEATH(convert(7, 4, 4, 1, Bytes(32)), "convert_texture: unknown texture format 7");
}

}  // namespace
