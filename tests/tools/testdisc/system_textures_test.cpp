// The test disc's system textures, read back from the archive where the game
// reads them and decoded by the renderer's own texture conversion: the window
// frames keep their palette and the texels they were drawn with, and the cursor
// edge its opacity across the line and its bands along it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/byte_order.h"
#include "platform/texture/texture_convert.h"
#include "tools/testdisc/selftest_data.h"
#include "tools/testdisc/system_textures.h"

namespace {

using platform::load_be16;
using platform::load_be32;
namespace tex = platform::texture;

constexpr uint32_t kMemberOffsets[] = {0, 134048};  // members 0 and 1 of the archive
constexpr uint32_t kTplMagic = 0x0020AF30;

struct Image {
    uint32_t width = 0, height = 0, format = 0, wrap_s = 0, wrap_t = 0, filter = 0;
    const uint8_t* texels = nullptr;
    uint64_t texel_bytes = 0;
    std::vector<uint16_t> palette;
};

// Image i of the TPL that starts at `member` in the archive.
Image read_image(const std::vector<uint8_t>& archive, uint32_t member, uint32_t i) {
    const uint8_t* tpl = archive.data() + member;
    EXPECT_EQ(load_be32(tpl), kTplMagic);
    EXPECT_LT(i, load_be32(tpl + 4));
    const uint8_t* entry = tpl + load_be32(tpl + 8) + 8 * i;
    const uint8_t* h = tpl + load_be32(entry);
    Image image;
    image.width = load_be16(h + 2);
    image.height = load_be16(h);
    image.format = load_be32(h + 4);
    image.wrap_s = load_be32(h + 12);
    image.wrap_t = load_be32(h + 16);
    image.filter = load_be32(h + 20);
    image.texels = tpl + load_be32(h + 8);
    image.texel_bytes = archive.size() - static_cast<uint64_t>(image.texels - archive.data());
    if (const uint32_t palette_at = load_be32(entry + 4)) {
        const uint8_t* p = tpl + palette_at;
        for (uint32_t k = 0; k < load_be16(p); ++k) image.palette.push_back(load_be16(tpl + load_be32(p + 8) + 2 * k));
    }
    return image;
}

TEST(SystemTextures, TheWindowFramesDecodeToTheirDrawnIndicesWithTheFramePalette) {
    const std::vector<uint8_t> archive = testdisc::build_system_archive();
    for (int style = 0; style < testdisc::kWindowStyles; ++style) {
        const testdisc::TplImageSpec drawn = testdisc::window_frame_image(style);
        const Image image = read_image(archive, kMemberOffsets[0], static_cast<uint32_t>(style));
        ASSERT_EQ(image.format, tex::kTfC4) << style;
        ASSERT_EQ(image.width, drawn.width) << style;
        ASSERT_EQ(image.height, drawn.height) << style;
        ASSERT_GE(image.palette.size(), 4u) << style;
        EXPECT_EQ(image.palette[0], testdisc::kWindowFill);
        EXPECT_EQ(image.palette[1], testdisc::kWindowBorder);
        EXPECT_EQ(image.palette[2], testdisc::kWindowHighlight);
        EXPECT_EQ(image.palette[3], testdisc::kWindowOutside);
        // Each index decodes to a colour whose bytes are the index itself.
        std::vector<uint32_t> colours(0x4000);
        for (uint32_t k = 0; k < colours.size(); ++k) colours[k] = (k & 0xFF) * 0x01010101u;
        std::vector<uint8_t> rgba(size_t{image.width} * image.height * 4);
        tex::detail::convert_indices_to_rgba(image.format, image.width, image.height, 1,
                                             {image.texels, image.texel_bytes}, colours.data(), rgba.data());
        int differences = 0;
        for (size_t n = 0; n < drawn.texels.size(); ++n)
            if (rgba[4 * n] != drawn.texels[n] && differences++ < 3)
                ADD_FAILURE() << "style " << style << " texel " << n % image.width << "," << n / image.width << ": "
                              << int(rgba[4 * n]) << " for " << drawn.texels[n];
        // The frame's shape: outside at the very corner, the border at an edge's
        // middle, the highlight just inside it, the fill at the centre.
        const auto at = [&](uint32_t x, uint32_t y) { return drawn.texels[y * image.width + x]; };
        EXPECT_EQ(at(0, 0), 3) << style;
        EXPECT_EQ(at(image.width / 2, 0), 1) << style;
        EXPECT_EQ(at(image.width / 2, testdisc::kWindowBorderTexels), 2) << style;
        EXPECT_EQ(at(image.width / 2, image.height / 2), 0) << style;
    }
}

TEST(SystemTextures, TheCursorEdgeIsOpaqueInTheMiddleAndBandedAlongTheLine) {
    const std::vector<uint8_t> archive = testdisc::build_system_archive();
    const Image image = read_image(archive, kMemberOffsets[1], 4);
    ASSERT_EQ(image.format, tex::kTfRGB5A3);
    ASSERT_EQ(image.width, testdisc::kCursorEdgeWidth);
    ASSERT_EQ(image.height, testdisc::kCursorEdgeLength);
    EXPECT_EQ(image.wrap_s, 0u) << "clamped across the line";
    EXPECT_EQ(image.wrap_t, 1u) << "repeated along it";
    EXPECT_EQ(image.filter, 0u);
    const tex::ConvertedTexture rgba = tex::convert_texture(image.format, image.width, image.height, 1,
                                                            {image.texels, image.texel_bytes});
    ASSERT_EQ(rgba.data.length, uint64_t{image.width} * image.height * 4);
    const auto texel = [&](uint32_t s, uint32_t t) { return rgba.data.data + 4 * (t * image.width + s); };
    for (uint32_t t = 0; t < image.height; ++t) {
        const uint8_t* light = texel(image.width / 2, t);
        const bool light_band = (t / testdisc::kCursorBandTexels) % 2 == 0;
        EXPECT_EQ(texel(0, t)[3], 0) << t;
        EXPECT_EQ(texel(image.width - 1, t)[3], 0) << t;
        EXPECT_GT(texel(1, t)[3], 0x40) << t;
        EXPECT_LT(texel(1, t)[3], 0xC0) << t;
        EXPECT_EQ(light[3], 0xFF) << t;
        EXPECT_EQ(light[0], 0xFF) << t;
        EXPECT_EQ(light[1] > 0xC0, light_band) << t << ": yellow bands and orange ones";
    }
}

// The target marker shows over each foe the button that picks it: A for the monster
// in slot 0, Y for slot 1, X for slot 2, each in the slot's 64 x 64 cell, white on a
// translucent disc inside an opaque ring, and clear in the cell's corners.
TEST(SystemTextures, TheTargetMarkersCellsShowTheButtonsOfTheirSlots) {
    const std::vector<uint8_t> archive = testdisc::build_system_archive();
    const Image image = read_image(archive, kMemberOffsets[0], 8);
    ASSERT_EQ(image.format, tex::kTfRGB5A3);
    ASSERT_EQ(image.width, 192u);
    ASSERT_EQ(image.height, 64u);
    const tex::ConvertedTexture rgba = tex::convert_texture(image.format, image.width, image.height, 1,
                                                            {image.texels, image.texel_bytes});
    ASSERT_EQ(rgba.data.length, uint64_t{image.width} * image.height * 4);
    const auto texel = [&](uint32_t x, uint32_t y) { return rgba.data.data + 4 * (y * image.width + x); };
    // The letters as 5 x 7 dots of 5 x 5 texels, centred in the cell.
    const char* const letters[3][7] = {
        {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
        {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},  // Y
        {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},  // X
    };
    constexpr uint32_t kDot = 5, kLeft = (64 - 5 * kDot) / 2, kTop = (64 - 7 * kDot) / 2;
    for (uint32_t cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        const uint32_t x0 = 64 * cell;
        for (uint32_t row = 0; row < 7; ++row)
            for (uint32_t column = 0; column < 5; ++column) {
                const uint8_t* dot = texel(x0 + kLeft + column * kDot + kDot / 2, kTop + row * kDot + kDot / 2);
                const bool lit = dot[0] == 0xFF && dot[1] == 0xFF && dot[2] == 0xFF && dot[3] == 0xFF;
                EXPECT_EQ(lit, letters[cell][row][column] == '#') << "dot " << column << "," << row;
            }
        EXPECT_EQ(texel(x0, 0)[3], 0) << "the corner";
        EXPECT_EQ(texel(x0 + 63, 63)[3], 0) << "the corner";
        EXPECT_EQ(texel(x0 + 32, 3)[3], 0xFF) << "the ring";
        EXPECT_GT(texel(x0 + 32, 8)[3], 0) << "the disc";
        EXPECT_LT(texel(x0 + 32, 8)[3], 0xFF) << "the disc";
    }
}

}  // namespace
