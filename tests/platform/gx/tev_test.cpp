/*
 * Checks the register words that the TEV and indirect-texture setters emit, along with the shadow
 * copies kept in the graphics state. capture runs a setter and returns the bytes it wrote, and bp
 * builds the expected bytes of a register word. Many registers pack fields of two stages or two
 * setters, so calls within a test build on one another: an expected word often holds fields left
 * by an earlier call or by the initial state, and reordering the calls changes it.
 */
#include <gtest/gtest.h>

#include "gx_fixture.h"

using namespace gx_test;

namespace {

TEST_F(GxTest, TevOrderEncodesMapCoordinateEnableAndChannel) {
    // Two stages share an order word, and odd stage 1 takes the bits from 12 up. Flag 0x100 in
    // 0x103 leaves the enable bit out while map 3 is still encoded; 0x40 is stage 0's enable bit,
    // set beforehand.
    EXPECT_EQ(capture([] { GXSetTevOrder(1, 2, 0x103, 4); }),
              bp(0x28000000 | 0x40 | (3 | 2 << 3) << 12));
    EXPECT_EQ(state().stage_map[1], 0x103u);
    EXPECT_TRUE(state().dirty & GXDirtyTexCoordScale);
    EXPECT_EQ(capture([] { GXSetTevOrder(0, 0, 0xFF, 0xFF); }),
              bp(0x28000000 | 7 << 7 | (3 | 2 << 3) << 12));
    // Stage 6 is the low half of word 6 / 2 = 3. Channels are recoded: 7 becomes 5 here, while
    // above 4 became 0 and 0xFF became 7.
    GXSetTevOrder(6, 1, 5, 7);
    EXPECT_EQ(state().tev_order[3] & 0x3FF, 5u | 1 << 3 | 1 << 6 | 5 << 7);
}

TEST_F(GxTest, CombinerInputsAndOperationsShareTheirImages) {
    // Operation 9 is a comparison, which forces the bias field to 3, so the bias 2 and scale 3
    // passed in leave no trace.
    EXPECT_EQ(capture([] { GXSetTevColorOp(0, 9, 2, 3, 1, 1); }),
              bp(0xC0000000 | 0x8FFF8 | 3 << 16 | 1 << 18 | 1 << 22));
    // Inputs keep the operation written before.
    EXPECT_EQ(capture([] { GXSetTevColorIn(0, 1, 2, 3, 4); }),
              bp(0xC0000000 | 0x80000 | 3 << 16 | 1 << 18 | 1 << 22 | 0x1234));
    // Swap selections sit in the low four bits of the alpha word, 1 | 3 << 2 = 0xD, and must
    // survive both alpha setters below.
    GXSetTevSwapSelect(2, 1, 3);
    EXPECT_EQ(capture([] { GXSetTevAlphaIn(2, 1, 2, 3, 4); }),
              bp(0xC5000000 | 1 << 13 | 2 << 10 | 3 << 7 | 4 << 4 | 1 | 3 << 2));
    EXPECT_EQ(capture([] { GXSetTevAlphaOp(2, 1, 1, 2, 0, 3); }),
              bp(0xC5000000 | 0x29C0 | 0xD | 1 << 16 | 1 << 18 | 2 << 20 | 3 << 22));
}

TEST_F(GxTest, TevModePresetsSetInputsAndAClampingAdd) {
    GXSetTevMode(0, 0);
    EXPECT_EQ(state().tev_color_env[0], 0xC0000000u | 0x80000 | 0xF8AF);
    EXPECT_EQ(state().tev_alpha_env[0], 0xC1000000u | 0x80000 | (7 << 9 | 4 << 6 | 5 << 3 | 7) << 4);
    GXSetTevMode(1, 4);
    EXPECT_EQ(state().tev_color_env[1], 0xC2000000u | 0x80000 | 0xFFF0);
    GXSetTevMode(1, 9);  // inputs unchanged, operation rewritten
    EXPECT_EQ(state().tev_color_env[1], 0xC2000000u | 0x80000 | 0xFFF0);
}

TEST_F(GxTest, ColourRegistersAlphaCompareAndConstantSelections) {
    const GXColor red = {0xFF, 0, 0, 0x40};
    // Alpha shares a word with red, and green with blue, moved up by 12: alpha 0x40 gives 0x40000.
    // Constant colours use the same addresses with bit 23 set.
    EXPECT_EQ(capture([&] { GXSetTevColor(1, red); }), concat({bp(0xE20400FF), bp(0xE3000000)}));
    EXPECT_EQ(capture([&] { GXSetTevKColor(1, red); }), concat({bp(0xE28400FF), bp(0xE3800000)}));
    EXPECT_EQ(capture([] { GXSetTevColorWide(0, -1, 0x3FF, 2, 0x400); }),
              concat({bp(0xE00007FF | 0x400 << 12), bp(0xE1000002 | 0x3FF << 12)}));
    EXPECT_EQ(capture([] { GXSetAlphaCompare(4, 0x10, 1, 6, 0x20); }),
              bp(0xF3000000 | 0x10 | 0x20 << 8 | 4 << 16 | 6 << 19 | 1 << 22));
    EXPECT_EQ(capture([] { GXSetTevKColorSel(3, 0x1F); }), bp(0xF7000000 | 0xE | 0x60 | 0x1F << 14));
    EXPECT_EQ(capture([] { GXSetTevKAlphaSel(2, 0x1C); }), bp(0xF7000000 | 0xE | 0x60 | 0x1F << 14 | 0x1C << 9));
    EXPECT_EQ(capture([] { GXSetTevSwapTable(1, 3, 2, 1, 0); }),
              concat({bp(0xF8018060 | 3 | 2 << 2), bp(0xF9018060 | 1)}));
}

TEST_F(GxTest, IndirectOrderScaleAndMatrix) {
    EXPECT_EQ(capture([] { GXSetIndirectOrder(1, 5, 2); }), bp(0x27000000 | (2 | 5 << 3) << 6));
    // Stage 4 is out of range: the word is sent again, unchanged.
    EXPECT_EQ(capture([] { GXSetIndirectOrder(4, 1, 1); }), bp(0x27000000 | (2 | 5 << 3) << 6));
    EXPECT_EQ(state().dirty & (GXDirtyTexCoordScale | GXDirtyIndirectMask),
              GXDirtyTexCoordScale | GXDirtyIndirectMask);
    EXPECT_EQ(capture([] { GXSetIndirectCoordScale(1, 3, 4); }), bp(0x25004300));
    EXPECT_EQ(capture([] { GXSetIndirectCoordScale(2, 5, 6); }), bp(0x26000065));
    EXPECT_EQ(capture([] { GXSetIndirectCoordScale(5, 1, 1); }), bp(0x26000065));
    GXSetNumIndirectStages(2);
    EXPECT_EQ((state().gen_mode >> 16) & 7, 2u);

    // Entries have 10 fraction bits in 11 bits, so 0.5 is 512 and -0.25 is 0x700. The exponent is
    // stored plus 17, two bits per word from the lowest: 17 is binary 01 00 01, hence bit 22 in
    // the first and third words.
    const float m[2][3] = {{0.5f, -0.25f, 0}, {0, 1.0f / 1024, 0}};
    const Bytes matrix = capture([&] { GXSetIndirectMatrix(2, m, 0); });
    EXPECT_EQ(matrix, concat({bp(0x09000000 | 512 | 1 << 22), bp(0x0A000000 | 0x700 | 1 << 11),
                              bp(0x0B000000 | 1 << 22)}));
}

TEST_F(GxTest, IndirectStagePresets) {
    EXPECT_EQ(capture([] { GXSetTevIndirectStage(3, 1, 2, 5, 9, 4, 3, 1, 1, 2); }),
              bp(0x13000000 | 1 | 2 << 2 | 5 << 4 | 2 << 7 | 9 << 9 | 4 << 13 | 3 << 16 | 1 << 19 | 1 << 20));
    EXPECT_EQ(capture([] { GXSetTevNoIndirect(15); }), bp(0x1F000000));
    EXPECT_EQ(capture([] { GXSetTevIndirectRepeat(0); }), bp(0x10000000 | 6 << 13 | 6 << 16 | 1 << 20));
    EXPECT_EQ(capture([] { GXSetTevIndirectWarp(1, 2, 1, 1, 3); }),
              bp(0x11000000 | 2 | 7 << 4 | 3 << 9 | 6 << 13 | 6 << 16));
    EXPECT_EQ(capture([] { GXSetTevIndirectBumpXYZ(1, 2, 3); }), bp(0x11000000 | 2 | 7 << 4 | 3 << 9));
    // The bump spreads over three consecutive stages, 4 to 6, and the last two add the previous
    // result. Matrix 2 becomes selection 6 for the first and 10 for the second.
    EXPECT_EQ(capture([] { GXSetTevIndirectBumpST(4, 1, 0); }),
              concat({bp(0x14000000 | 1 | 7 << 4 | 6 << 13 | 6 << 16),
                      bp(0x15000000 | 1 | 7 << 4 | 6 << 13 | 6 << 16 | 1 << 20),
                      bp(0x16000000 | 1 | 1 << 20)}));
    EXPECT_EQ(capture([] { GXSetTevIndirectBumpST(4, 1, 2); }),
              concat({bp(0x14000000 | 1 | 7 << 4 | 6 << 9 | 6 << 13 | 6 << 16),
                      bp(0x15000000 | 1 | 7 << 4 | 10 << 9 | 6 << 13 | 6 << 16 | 1 << 20),
                      bp(0x16000000 | 1 | 1 << 20)}));
    // Spacing is divided by 1024, so 512 becomes 0.5, and exponent 10 undoes that: 10 + 17 = 27
    // splits into 3, 2, 1. Tile size 16 has wrap code 5; 100 matches no code and falls back to 6.
    const Bytes tile = capture([] { GXSetTevIndirectTile(0, 1, 16, 100, 512, 256, 0, 1, 3, 0); });
    EXPECT_EQ(bp_words(tile), (std::vector<uint32_t>{
                                  0x06000000 | 512 | 3 << 22, 0x07000000 | 256 << 11 | 2 << 22,
                                  0x08000000 | 1 << 22,
                                  0x10000000 | 1 | 3 << 4 | 1 << 9 | 5 << 13 | 6 << 16 | 1 << 19}));
}

}  // namespace
