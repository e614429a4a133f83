/*
 * The LightObjectTest cases check the values computed into a plain light object and need no FIFO.
 * The fixture cases capture the bytes a call appends and compare them with XF loads built by hand.
 * They open no frame, so the captured bytes are still in the buffer when they are read back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gx_fixture.h"

using namespace gx_test;

namespace {

TEST(LightObjectTest, SpotAttenuationByFunctionAndCutoff) {
    GXLightObj light{};
    // Both cutoffs are outside the usable range of degrees and give 1, 0, 0, a constant factor of
    // 1.
    for (float cutoff : {0.0f, 91.0f}) {
        GXInitLightSpot(&light, cutoff, 4);
        EXPECT_EQ(light.a0, 1.0f);
        EXPECT_EQ(light.a1, 0.0f);
        EXPECT_EQ(light.a2, 0.0f);
    }
    GXInitLightSpot(&light, 60, 4);
    EXPECT_NEAR(light.a0, -0.75f, 1e-5f);
    EXPECT_NEAR(light.a1, 8.0f, 1e-4f);
    EXPECT_NEAR(light.a2, -4.0f, 1e-4f);
    // The cosine of 60 degrees is 0.5, so function 1 gives -1000 * 0.5 and 1000: zero at the
    // cutoff and steeply rising inside it.
    GXInitLightSpot(&light, 60, 1);
    EXPECT_NEAR(light.a0, -500.0f, 1e-3f);
    EXPECT_EQ(light.a1, 1000.0f);
    // Here a1 * cos + a2 * cos² is -0.5 + 0.5 = 0 at the cutoff and -1 + 2 = 1 on the axis.
    GXInitLightSpot(&light, 60, 3);
    EXPECT_EQ(light.a0, 0.0f);
    EXPECT_NEAR(light.a1, -1.0f, 1e-5f);
    EXPECT_NEAR(light.a2, 2.0f, 1e-5f);
}

TEST(LightObjectTest, DistanceAttenuationByFunction) {
    GXLightObj light{};
    GXInitLightDistAttn(&light, 100, 0.5f, 1);
    EXPECT_EQ(light.k0, 1.0f);
    EXPECT_FLOAT_EQ(light.k1, 0.01f);
    EXPECT_EQ(light.k2, 0.0f);
    // At the reference distance 10 the divisor is 1 + 0.05 * 10 + 0.005 * 100 = 2, which is the
    // requested brightness of 0.5.
    GXInitLightDistAttn(&light, 10, 0.5f, 2);
    EXPECT_FLOAT_EQ(light.k1, 0.05f);
    EXPECT_FLOAT_EQ(light.k2, 0.005f);
    GXInitLightDistAttn(&light, 100, 1.0f, 1);
    EXPECT_EQ(light.k0, 1.0f);
    EXPECT_EQ(light.k1, 0.0f);
    EXPECT_EQ(light.k2, 0.0f);
}

TEST(LightObjectTest, DirectionsAreStoredNegatedAndSpecularLightsFarAway) {
    GXLightObj light{};
    GXInitLightDir(&light, 0, 0, 1);
    EXPECT_EQ(light.nz, -1.0f);
    // Negating 0 stores -0.0, which compares equal to 0, so only the sign bit shows it. The getter
    // negates again and returns +0.
    EXPECT_TRUE(std::signbit(light.nx));
    float x, y, z;
    GXLightObjGetDir(&light, &x, &y, &z);
    EXPECT_EQ(z, 1.0f);
    EXPECT_FALSE(std::signbit(x));

    GXInitLightSpecularDir(&light, 0, 0, -1);
    GXLightObjGetPos(&light, &x, &y, &z);
    EXPECT_EQ(z, 1048576.0f);
    EXPECT_EQ(light.nz, 1.0f);  // half-angle (0, 0, 2) normalised
    GXInitLightSpecularDir(&light, 0, 0, 1);
    EXPECT_EQ(light.nz, 0.0f);  // zero half-angle vector
    // This variant stores the half-angle vector it is given instead of deriving one; the position
    // is still the negated direction times 1048576.
    GXInitLightSpecularDirHalf(&light, 1, 0, 0, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(light.px, -1048576.0f);
    EXPECT_EQ(light.ny, 0.2f);

    GXInitLightColor(&light, GXColor{1, 2, 3, 4});
    GXColor color;
    GXLightObjGetColor(&light, &color);
    EXPECT_EQ(color.a, 4);
}

// Each slot takes 0x10 addresses from 0x600, so bit 2 gives 0x620. Mask 0x06 also resolves to bit
// 2, and an empty mask falls to slot 0. Bytes 3 and 4 of a load hold the address, after the opcode
// and the word count.
TEST_F(GxTest, LightLoadsGoToTheSlotOfTheHighestMaskBit) {
    GXLightObj light{};
    GXInitLightColor(&light, GXColor{0x11, 0x22, 0x33, 0x44});
    GXInitLightAttn(&light, 1, 2, 3, 4, 5, 6);
    GXInitLightPos(&light, 7, 8, 9);
    GXInitLightDir(&light, 0, 0, 1);
    const Bytes load = capture([&] { GXLoadLightObjImm(&light, 0x04); });
    EXPECT_EQ(load, xf(0x620, {0, 0, 0, 0x11223344, float_bits(1), float_bits(2), float_bits(3),
                               float_bits(4), float_bits(5), float_bits(6), float_bits(7),
                               float_bits(8), float_bits(9), float_bits(-0.0f), float_bits(-0.0f),
                               float_bits(-1)}));
    const Bytes slot2 = capture([&] { GXLoadLightObjImm(&light, 0x06); });
    EXPECT_EQ(Bytes(slot2.begin() + 3, slot2.begin() + 5), (Bytes{0x06, 0x20}));
    const Bytes slot0 = capture([&] { GXLoadLightObjImm(&light, 0); });
    EXPECT_EQ(Bytes(slot0.begin() + 3, slot0.begin() + 5), (Bytes{0x06, 0x00}));
}

TEST_F(GxTest, ChannelControlWordsAndPairs) {
    // Channel 4 writes both the colour and alpha registers. Mask 0x81 is split: its low four bits
    // go to bit 2 upward (0x4), its high four to bit 11 upward (0x4000).
    EXPECT_EQ(capture([] { GXSetChanCtrl(4, 1, 0, 0, 0x81, 2, 1); }),
              concat({xf(0x100E, {0x4706}), xf(0x1010, {0x4706})}));
    // With attenuation function 0 the diffuse argument 1 leaves no trace: 0x241 is 0x200, 0x40 and
    // 0x1, without 0x80.
    EXPECT_EQ(capture([] { GXSetChanCtrl(1, 0, 1, 1, 0, 1, 0); }), xf(0x100F, {0x241}));
    EXPECT_EQ(capture([] { GXSetChanCtrl(5, 0, 0, 1, 0, 0, 2); }),
              concat({xf(0x100F, {0x401}), xf(0x1011, {0x401})}));
    EXPECT_EQ(capture([] { GXSetNumChans(2); }), xf(0x1009, {2}));
    EXPECT_EQ((state().gen_mode >> 4) & 7, 2u);
}

TEST_F(GxTest, ChannelColoursMergeTheirColourAndAlphaHalves) {
    // Only red, green and blue are taken; alpha 0x10 is ignored. The next call supplies alpha
    // 0x80, and the load carries the merged word because one register holds both halves.
    GXSetChanMatColor(0, GXColor{0xFF, 0, 0, 0x10});  // colour half: red
    EXPECT_EQ(capture([] { GXSetChanMatColor(2, GXColor{0, 0, 0, 0x80}); }),
              xf(0x100C, {0xFF000080}));
    EXPECT_EQ(state().material_color[0], 0xFF000080u);
    EXPECT_EQ(capture([] { GXSetChanAmbColor(3, GXColor{9, 9, 9, 0x20}); }),
              xf(0x100B, {0x00000020}));
    EXPECT_EQ(capture([] { GXSetChanAmbColor(5, GXColor{1, 2, 3, 4}); }), xf(0x100B, {0x01020304}));
    // Unlike the setter, this call sends all four components, alpha included, for channel 1.
    EXPECT_EQ(capture([] { GXWriteChanMatColor(1, GXColor{5, 6, 7, 8}); }), xf(0x100D, {0x05060708}));
}

}  // namespace
