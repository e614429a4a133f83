// The vground group's fixture archive: the game's archive translator and the
// model archive check take it, its one image has the slot's size and format with
// a pixel area of exactly that size, and the texture_refs table is read as the
// group asks (the refusals that need no disc).
#include "port/src/selftest/selftest_texref_archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "port/core/src/gamedata/texture_refs.h"
#include "port/src/gamedata/asset_catalog.h"

namespace {

TEST(SelftestTexrefArchive, TheTranslatorAndTheModelCheckTakeTheQuad) {
    // With `without_refs` set the archive has no texture_refs entries to report, so texref_check
    // must accept it with a count of zero instead of treating the lack of them as an error.
    TexrefFixture bare;
    bare.without_refs = true;
    const std::vector<uint8_t> archive = selftest_texref_archive(bare);
    AssetCheckVerdict verdict{};
    asset_check_model_archive(archive.data(), archive.size(), archive.size(), &verdict);
    EXPECT_EQ(verdict.ok, 1u) << verdict.text;
    // Starts nonzero so that the zero expected below can only come from texref_check writing it.
    uint32_t count = 7;
    char text[300] = "";
    EXPECT_EQ(texref_check(archive.data(), archive.size(), &count, text, sizeof text), 1) << text;
    EXPECT_EQ(count, 0u);
}

TEST(SelftestTexrefArchive, TheSlotHasItsSizeFormatAndPixelArea) {
    // `bytes` follows from the format's density: format 14 takes half a byte per pixel (1024 * 512
    // / 2 = 262144), formats 1 and 9 a whole one (64 * 64 = 4096).
    struct Case {
        uint16_t width, height;
        uint32_t format;
        uint32_t bytes;
    } cases[] = {{1024, 512, 14, 262144}, {256, 256, 14, 32768}, {1024, 512, 1, 524288}, {64, 64, 9, 4096},
                 {8, 8, 14, 32}};
    for (const Case& c : cases) {
        TexrefFixture f;
        f.width = c.width;
        f.height = c.height;
        f.format = c.format;
        const std::vector<uint8_t> archive = selftest_texref_archive(f);
        ASSERT_EQ(texarc_image_count(archive.data(), archive.size()), 1);
        TexImageInfo info{};
        char text[300] = "";
        ASSERT_EQ(texarc_image_info(archive.data(), archive.size(), 0, &info, text, sizeof text), 1) << text;
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.pixel_bytes, c.bytes);
        // Offsets count from the end of the 32-byte file header, so a multiple of 32 here is also
        // one from the start of the archive.
        EXPECT_EQ(info.pixel_offset % 32, 0u);
        // ASSERT ends the test at the first nonzero byte; EXPECT could report up to 524288
        // failures for one image.
        for (uint32_t i = 0; i < info.pixel_bytes; ++i) ASSERT_EQ(archive[32 + info.pixel_offset + i], 0) << i;
    }
}

TEST(SelftestTexrefArchive, TheTableIsReadBeforeItsSourceIsLookedUp) {
    TexrefFixture palette;
    // The previous test reads a 64 by 64 image in format 9 without error, so the refusal here
    // concerns its use as a reference's slot, not the image itself.
    palette.width = palette.height = 64;
    palette.format = 9;
    TexrefFixture pointer;
    pointer.pixels_on_object = true;
    struct Case {
        // Held by reference, so both fixtures must outlive the loop.
        const TexrefFixture& fixture;
        const char* piece;
    } cases[] = {{palette, "palette format C8"}, {pointer, "holds pointers or other objects"}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> archive = selftest_texref_archive(c.fixture);
        uint32_t count = 0;
        char text[400] = "";
        EXPECT_EQ(texref_check(archive.data(), archive.size(), &count, text, sizeof text), 0);
        // Each refusal must name the entry and its source as well as the reason, which shows the
        // entry was parsed before it was turned down.
        EXPECT_NE(std::strstr(text, "texture reference 0 (local:3:5)"), nullptr) << text;
        EXPECT_NE(std::strstr(text, c.piece), nullptr) << text;
    }
}

}  // namespace
