// Replacement file names and the content key of a GX texture.
#include <gtest/gtest.h>

#include <xxhash.h>

#include "platform/gx/decoded_state.h"
#include "platform/texture/replacement_key.h"
#include "platform/texture/texture_convert.h"

namespace tex = platform::texture;

// Each row gives a file name, whether the parser must take it, and the key it must yield, in the
// order texture hash, palette hash, width, height, format, has_palette. Refused rows carry an
// empty key that is not compared.
TEST(ReplacementName, ParsesTheFormatToTheLetter) {
    struct Case {
        const char* name;
        bool accepted;
        tex::TextureKey key;
    };
    const uint64_t h = 0x00c0ffee12345678;
    // Sizes must fit 32 bits: 4294967295 passes and 4294967296 does not. A hash with more than
    // sixteen digits keeps its low 64 bits. In "1234_arb" the one number is read twice, as the
    // hexadecimal hash 0x1234 and as the decimal format 1234.
    const Case cases[] = {
        {"tex1_64x32_00c0ffee12345678_5.dds", true, {h, 0, 64, 32, 5, false}},
        {"tex1_64x32_m_00c0ffee12345678_5.png", true, {h, 0, 64, 32, 5, false}},
        {"tex1_64x32_00c0ffee12345678_5.DDS", true, {h, 0, 64, 32, 5, false}},
        {"tex1_64x32_00c0ffee12345678_5.Png", true, {h, 0, 64, 32, 5, false}},
        {"tex1_128x128_00c0ffee12345678_0000000000001234_9.dds", true, {h, 0x1234, 128, 128, 9, true}},
        {"tex1_128x128_00c0ffee12345678_$_9.dds", true, {h, tex::kAnyPaletteHash, 128, 128, 9, true}},
        {"tex1_16x16_$_14.dds", true, {tex::kAnyTextureHash, 0, 16, 16, 14, false}},
        {"tex1_64x32_00c0ffee12345678_5_arb.dds", true, {h, 0, 64, 32, 5, false}},
        {"tex1_64x32_m_$_5.dds", true, {tex::kAnyTextureHash, 0, 64, 32, 5, false}},
        {"tex1_64x32_1234_arb.dds", true, {0x1234, 0, 64, 32, 1234, false}},
        {"tex1_4294967295x1_1_0.dds", true, {1, 0, 4294967295u, 1, 0, false}},
        {"tex1_1x1_00000000000000000001_0.dds", true, {1, 0, 1, 1, 0, false}},
        {"tex1_1x1_fffffffffffffffff0_0.dds", true, {0xFFFFFFFFFFFFFFF0, 0, 1, 1, 0, false}},
        {"tex1_64x32_00c0ffee12345678_0000000000001234_9_arb.dds", false, {}},
        {"TEX1_64x32_00c0ffee12345678_5.dds", false, {}},
        {"Tex1_64x32_00c0ffee12345678_5.dds", false, {}},
        {"tex1_64X32_00c0ffee12345678_5.dds", false, {}},
        {"tex1_64x32_00c0ffee12345678_5", false, {}},
        {"tex1_.dds", false, {}},
        {"tex1_64x32_00c0ffee12345678_5.dds.png", false, {}},
        {"tex1_64x32_m_5.dds", false, {}},
        {"tex1_4294967296x1_1_0.dds", false, {}},
        {"tex1_64x_1_0.dds", false, {}},
        {"tex1_64x32_0x12_5.dds", false, {}},
        {"tex1_64x32_12_-5.dds", false, {}},
        {"tex1_64x32_12_5.gif", false, {}},
        {"tex1_64x32_12_5_.dds", false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<tex::TextureKey> key = tex::parse_replacement_name(c.name);
        ASSERT_EQ(key.has_value(), c.accepted) << c.name;
        if (key) {
            EXPECT_EQ(*key, c.key) << c.name;
        }
    }
}

TEST(ReplacementName, FormattedNamesParseBackAndKeysPrintWithWildcards) {
    const tex::TextureKey keys[] = {
        {0x1, 0, 64, 32, 5, false},
        {0xABCDEF, 0, 8, 8, 9, true},
        {tex::kAnyTextureHash, tex::kAnyPaletteHash, 16, 16, 10, true},
    };
    EXPECT_EQ(tex::replacement_file_name(keys[0]), "tex1_64x32_0000000000000001_5.dds");
    EXPECT_EQ(tex::replacement_file_name(keys[1]), "tex1_8x8_0000000000abcdef_0000000000000000_9.dds");
    // The third key has both wildcards, so the round trip holds only if each hash is written as
    // "$" and read back as the same marker value.
    for (const tex::TextureKey& key : keys) {
        EXPECT_EQ(tex::parse_replacement_name(tex::replacement_file_name(key)), key);
    }
    EXPECT_EQ(tex::key_text(keys[0]), "64x32 tex=0000000000000001 fmt=5");
    EXPECT_EQ(tex::key_text(keys[2]), "16x16 tex=$ tlut=$ fmt=10");
}

TEST(TextureKeyOf, HashesTheBaseLevelAndTheUsedPaletteRange) {
    // An 8x4 C8 texture (one tile) whose indexes run from 3 to 10.
    alignas(32) static uint8_t texels[32];
    for (int i = 0; i < 32; ++i) texels[i] = uint8_t(3 + i % 8);
    alignas(32) static uint8_t palette[32];
    // The byte values all differ, so hashing a range shifted by even one entry gives another
    // result.
    for (int i = 0; i < 32; ++i) palette[i] = uint8_t(i * 5);

    GXTexObj object{};
    // image0 holds width minus 1 from bit 0, height minus 1 from bit 10 and the format from bit
    // 20. The expected format 9 comes from here, not from the all-ones format field.
    object.image0 = 7 | 3 << 10 | 9u << 20;  // 8x4, format C8
    object.data = texels;
    object.format = 0xFFFFFFFF;
    GXTlutObj tlut{};
    tlut.entry_count = 16;
    tlut.data = palette;

    tex::TextureKey key = tex::texture_key_of(object, &tlut);
    EXPECT_EQ(key.width, 8u);
    EXPECT_EQ(key.height, 4u);
    EXPECT_EQ(key.format, 9u);
    EXPECT_TRUE(key.has_palette);
    EXPECT_EQ(key.texture_hash, XXH64(texels, 32, 0));
    // The lowest index is 3 and entries take two bytes, so the range starts at byte 6; indexes 3
    // to 10 are 8 entries, hence 16 bytes.
    EXPECT_EQ(key.palette_hash, XXH64(palette + 6, 16, 0));

    tlut.entry_count = 8;  // index 10 lies past the palette
    EXPECT_EQ(tex::texture_key_of(object, &tlut).palette_hash, 0u);

    // Without a palette object the loaded slot is used.
    platform::gx::TlutRecord& slot = platform::gx::decoded_state().tluts[4];
    // The slots are shared by the whole process, so this one is filled for a single call and
    // emptied again for the tests that follow.
    slot.address = reinterpret_cast<uint64_t>(palette);
    slot.entry_count = 16;
    object.tlut_name = 4;
    EXPECT_EQ(tex::texture_key_of(object, nullptr).palette_hash, XXH64(palette + 6, 16, 0));
    slot = {};

    // A marker address is not memory: nothing is hashed.
    object.data = reinterpret_cast<const void*>(uintptr_t{0x8000});
    key = tex::texture_key_of(object, &tlut);
    EXPECT_EQ(key.texture_hash, 0u);
    // The palette range is found from the indexes in the texels, so with no readable texels there
    // is no palette hash either.
    EXPECT_EQ(key.palette_hash, 0u);

    // Explicit size and a PC format.
    GXTexObj pc{};
    // With image0 all ones, the object's own width, height and format fields count. The hash
    // covers 3 * 2 * 4 = 24 bytes, with no rounding up to whole tiles.
    pc.image0 = 0xFFFFFFFF;
    pc.width = 3;
    pc.height = 2;
    pc.format = tex::kTfRGBA8Pc;
    pc.data = texels;
    key = tex::texture_key_of(pc, nullptr);
    EXPECT_EQ(key.texture_hash, XXH64(texels, 24, 0));
    EXPECT_FALSE(key.has_palette);
}
