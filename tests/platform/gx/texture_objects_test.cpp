/*
 * Checks texture and palette objects from setup to load: the packed register images, the ids and
 * versions that tell textures apart, the data sizes, and the bytes a load emits. A setup call
 * fills the object and gives it a fresh id at version 1; replacing the data keeps the id and
 * raises the version. A load then writes the hardware registers, followed by an extension command
 * with the full pointer, the format, the id and the version. Objects set up again for the same
 * image share one sent id until the remembered ids are dropped, so the order of loads matters in
 * that test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "gx_fixture.h"
#include "platform/gx/texture_objects.h"

using namespace gx_test;

namespace {

Bytes pointer_bytes(const void* p) {
    // Widening to 64 bits first keeps the shift by 32 defined where pointers have 32 bits, and
    // makes the result 8 bytes long, high word first.
    const uint64_t address = reinterpret_cast<uintptr_t>(p);
    return concat({be32(uint32_t(address >> 32)), be32(uint32_t(address))});
}

TEST(TextureObjectTest, SetupBuildsTheRegisterImages) {
    GXTexObj obj;
    // Sizes are stored minus one: 639 | 479 << 10 | 4 << 20 gives 0x477E7F. The 0x90 holds linear
    // filtering both ways, magnification at bit 4 and minification code 4 from bit 5.
    GXSetupTexObj(&obj, nullptr, 640, 480, 4, 2, 1, 0);
    EXPECT_EQ(obj.image0, 0xFF477E7Fu);
    EXPECT_EQ(obj.mode0, 2u | 1 << 2 | 0x90);
    EXPECT_EQ(obj.mode1, 0u);
    EXPECT_EQ(obj.version, 1u);
    EXPECT_EQ(GXTexObjGetMipMap(&obj), 0);

    // The largest level follows from the longer side, in sixteenths: log2(256) = 8, stored as 128.
    GXSetupTexObj(&obj, nullptr, 256, 64, 1, 0, 0, 1);
    EXPECT_EQ((obj.mode1 >> 8) & 0xFF, 128u);
    EXPECT_EQ((obj.mode0 >> 5) & 7, 6u);
    EXPECT_EQ(GXTexObjGetMipMap(&obj), 1);

    GXTexObj a, b;
    GXSetupTexObj(&a, nullptr, 8, 8, 0, 0, 0, 0);
    GXSetupTexObj(&b, nullptr, 8, 8, 0, 0, 0, 0);
    EXPECT_EQ(b.id, a.id + 1);
    // Setting up an object again takes a new id even with equal arguments, and starts again at
    // version 1, which is why the data change below gives version 2.
    GXSetupTexObj(&a, nullptr, 8, 8, 0, 0, 0, 0);
    EXPECT_EQ(a.id, b.id + 1);
    int texels = 0;
    GXSetupTexObjData(&a, &texels);
    EXPECT_EQ(a.version, 2u);
    EXPECT_EQ(GXTexObjGetData(&a), &texels);
}

TEST(TextureObjectTest, AccessorsFallBackToTheImageWord) {
    GXTexObj obj;
    GXSetupTexObj(&obj, nullptr, 32, 16, 5, 0, 0, 0);
    // Width 0, height 0 and format 0xFFFFFFFF mark the plain fields as unset, so the accessors
    // decode the image word, adding one to each size. An image word of 0xFFFFFFFF counts as unset
    // too and yields size 0.
    obj.width = 0;
    obj.height = 0;
    obj.format = 0xFFFFFFFF;
    EXPECT_EQ(GXTexObjGetWidth(&obj), 32u);
    EXPECT_EQ(GXTexObjGetHeight(&obj), 16u);
    EXPECT_EQ(GXTexObjGetFormat(&obj), 5u);
    obj.image0 = 0xFFFFFFFF;
    EXPECT_EQ(GXTexObjGetWidth(&obj), 0u);
    EXPECT_EQ(GXTexObjGetHeight(&obj), 0u);
}

TEST(TextureObjectTest, LodAndFieldSettersChangeOnlyTheirBits) {
    GXTexObj obj;
    GXSetupTexObj(&obj, nullptr, 64, 64, 6, 1, 2, 0);
    // LOD limits are in sixteenths and clamped: 1.5 gives 24, and 20 is cut to 10, giving 160.
    // Bias is in 1/32 steps in a signed byte, so 5.0 would be 160 and saturates at 127. Edge LOD
    // is stored inverted at bit 8, and filter 5 is recoded to 6.
    GXSetupTexObjLod(&obj, 5, 0, 1.5f, 20.0f, 5.0f, 1, 0, 2);
    EXPECT_EQ(obj.mode0, 1u | 2 << 2 | 6 << 5 | 1 << 8 | 127 << 9 | 2 << 19 | 1 << 21);
    EXPECT_EQ(obj.mode1, 24u | 160 << 8);
    // -10 * 32 = -320 saturates at -128, which is 0x80 in the byte.
    GXSetupTexObjLodBias(&obj, -10.0f);
    EXPECT_EQ((obj.mode0 >> 9) & 0xFF, 0x80u);
    GXSetupTexObjEdgeLod(&obj, 1);
    EXPECT_EQ((obj.mode0 >> 8) & 1, 0u);
    GXSetupTexObjFilter(&obj, 2, 1);
    EXPECT_EQ((obj.mode0 >> 4) & 0xF, 1u | 1 << 1);
    GXSetupTexObjWrap(&obj, 0, 1);
    EXPECT_EQ(GXTexObjGetWrapS(&obj), 0u);
    EXPECT_EQ(GXTexObjGetWrapT(&obj), 1u);
    GXSetupTexObjMinLod(&obj, -1.0f);
    EXPECT_EQ(obj.mode1 & 0xFF, 0u);
}

TEST(TextureObjectTest, DataSizeByFormatTileAndLevels) {
    // Sizes count whole tiles at each level. At 10x10, format 1 has 8x4 tiles, so 2 * 3 tiles of
    // 32 bytes. Small levels still cost a full tile: 8x8 in format 14 takes 4 * 32 for four
    // levels. With mipmaps on, a level count of 0 gives 0, and a count of 10 for 16x4 stops after
    // the 1x1 level, the fifth.
    const struct {
        uint16_t width, height;
        uint32_t format;
        uint8_t mipmap, levels;
        uint32_t size;
    } cases[] = {
        {640, 480, 6, 0, 0, 1228800},
        {8, 8, 14, 1, 4, 128},
        {8, 8, 14, 1, 0, 0},
        {10, 10, 1, 0, 0, 2 * 3 * 32},
        {3, 3, 65, 0, 0, 9 * 32},
        {16, 4, 4, 1, 10, 4 * 32 + 2 * 32 + 32 + 32 + 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GXComputeTexDataSize(c.width, c.height, c.format, c.mipmap, c.levels), c.size)
            << c.width << "x" << c.height << " format " << c.format;
    }
}

// The id and version that a load's extension command carries (its last 8 bytes).
std::pair<uint32_t, uint32_t> sent_id(const Bytes& load) {
    // The load must hold at least 8 bytes, because n is unsigned and n - 8 would wrap.
    const size_t n = load.size();
    return {platform::load_be32(load.data() + n - 8), platform::load_be32(load.data() + n - 4)};
}

TEST_F(GxTest, ObjectsSetUpAgainForTheSameImageLoadUnderOneIdUntilTheFrameEnds) {
    // Static storage keeps the addresses distinct and valid for the whole test; the address is
    // part of what identifies an image.
    static uint8_t texels[64] = {}, other[64] = {};
    static uint16_t palette[16];
    std::fill(std::begin(palette), std::end(palette), 0);  // the test changes it below
    const auto load_image = [](const void* data, uint8_t mipmap, uint32_t wrap = 0) {
        // A new object with a new id on each call, so equal results show that the load substituted
        // the id sent earlier for the same image.
        GXTexObj obj;
        GXSetupTexObj(&obj, data, 8, 8, 1, wrap, wrap, mipmap);
        return sent_id(capture([&] { GXLoadTexObj(&obj, 0); }));
    };
    const auto load_palette = [] {
        GXTlutObj tlut;
        GXInitTlutObj(&tlut, palette, 2, 16);
        return sent_id(capture([&] { GXLoadTlut(&tlut, 0); }));
    };
    const auto first = load_image(texels, 0);
    EXPECT_EQ(load_image(texels, 0), first);
    EXPECT_NE(load_image(other, 0).first, first.first);
    EXPECT_NE(load_image(texels, 1).first, first.first);  // another level count is another texture
    EXPECT_NE(load_image(texels, 0, 2).first, first.first);  // another sampler too

    // An object whose data was replaced keeps its own id and version.
    GXTexObj replaced;
    GXSetupTexObj(&replaced, other, 8, 8, 1, 0, 0, 0);
    GXSetupTexObjData(&replaced, texels);
    EXPECT_EQ(sent_id(capture([&] { GXLoadTexObj(&replaced, 0); })), std::make_pair(replaced.id, 2u));

    // The console copies a palette when it is loaded: new bytes at the same address are a new palette.
    const auto palette_id = load_palette();
    EXPECT_EQ(load_palette(), palette_id);
    palette[3] = 0x1234;
    EXPECT_NE(load_palette().first, palette_id.first);

    // Texels may change between frames and after the texture cache is invalidated.
    platform::gx::forget_loaded_texture_ids();
    const auto next_frame = load_image(texels, 0);
    EXPECT_NE(next_frame.first, first.first);
    GXInvalidateTexCache();
    EXPECT_NE(load_image(texels, 0).first, next_frame.first);
}

TEST_F(GxTest, TextureLoadWritesRegistersThenTheExtensionCommand) {
    static const uint8_t texels[64] = {};
    GXTexObj direct;
    GXSetupTexObj(&direct, texels, 4, 4, 6, 0, 0, 0);
    const Bytes load = capture([&] { GXLoadTexObj(&direct, 5); });
    EXPECT_EQ(bp_words(load), (std::vector<uint32_t>{0xA1000090, 0xA5000000, 0xA9600C03,
                                                     0xAD000000, 0xB1000000, 0xB5000000}));
    // Six register commands of 5 bytes come first, so the extension command starts at byte 30.
    EXPECT_EQ(Bytes(load.begin() + 30, load.end()),
              concat({{0x50, 0x00, 0x30, 5}, pointer_bytes(texels), be32(4), be32(4), be32(6),
                      be32(0), {0}, be32(direct.id), be32(1)}));
    EXPECT_EQ(state().map_image[5], 0xA9600C03u);
    EXPECT_EQ(state().map_mode[5], 0xA1000090u);
    EXPECT_TRUE(state().dirty & GXDirtyTexCoordScale);

    // A palette object adds a seventh word, which ties map 1 to palette slot 3.
    GXTexObj indexed;
    GXSetupTexObjPalette(&indexed, texels, 8, 8, 9, 0, 0, 0, 3);
    const std::vector<uint32_t> words = bp_words(capture([&] { GXLoadTexObj(&indexed, 1); }));
    ASSERT_EQ(words.size(), 7u);
    EXPECT_EQ(words[6], 0x99000003u);
}

TEST_F(GxTest, PaletteLoadWritesTheTlutRegistersThenTheExtensionCommand) {
    static const uint16_t palette[16] = {};
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, palette, 2, 16);
    EXPECT_EQ(tlut.palette_image, 2u << 10);
    const Bytes load = capture([&] { GXLoadTlut(&tlut, 3); });
    // The indirect mask is written before and after the palette registers, so the expected bytes
    // contain it twice. In 0x65003C03 the entry count is stored minus one, 15 << 10, above slot 3.
    const uint32_t mask = state().indirect_mask;
    EXPECT_EQ(load, concat({bp(mask), bp(0x64000000), bp(0x65003C03), bp(mask),
                            {0x50, 0x00, 0x31, 3}, pointer_bytes(palette), be32(2), {0, 16},
                            be32(tlut.id), be32(1)}));
    const uint32_t id = tlut.id;
    GXSetupTlutObjData(&tlut, palette + 1);
    EXPECT_EQ(tlut.version, 2u);
    GXInitTlutObj(&tlut, palette, 0, 256);
    EXPECT_EQ(tlut.id, id + 1);
}

TEST_F(GxTest, ManualScaleWritesOnlyForCoordinatesItOwns) {
    // Until the coordinate is under manual scale, the wrap setting goes to the shadow word without
    // a register write. The manual call then sends it together with the sizes minus one.
    EXPECT_TRUE(capture([] { GXSetTexCoordCylWrapEnable(2, 1, 0); }).empty());
    EXPECT_EQ(state().tex_coord_scale_s[2], 0x34000000u | 1 << 17);
    EXPECT_EQ(capture([] { GXSetTexCoordScaleManual(2, 1, 64, 32); }),
              concat({bp(0x34000000 | 1 << 17 | 63), bp(0x35000000 | 31)}));
    EXPECT_EQ(capture([] { GXSetTexCoordRangeBias(2, 0, 1); }),
              concat({bp(0x34000000 | 1 << 17 | 63), bp(0x35000000 | 1 << 16 | 31)}));
    // Cleared so that the last check sees just what switching manual scale off does: no write and
    // no dirty bit.
    state().dirty = 0;
    EXPECT_TRUE(capture([] { GXSetTexCoordScaleManual(2, 0, 1, 1); }).empty());
    EXPECT_EQ(state().manual_scale_mask, 0);
    EXPECT_EQ(state().dirty, 0u);
}

}  // namespace
