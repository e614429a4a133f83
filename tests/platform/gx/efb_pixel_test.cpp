/*
 * Checks the command bytes that the GX calls for scissor, culling, copies, fog, blending, pixel
 * format and line sizes write, and the register words they keep in the state block. Most tests run
 * a call inside capture() and compare the result with a stream built by bp(), xf() or be32(); the
 * query functions then read some settings back. Several calls share one register, so within a test
 * a later expected word often contains bits set by earlier calls, and their order matters. The two
 * tests without the fixture look at a fresh process and at a plain structure calculation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gx_fixture.h"

using namespace gx_test;

namespace {

TEST_F(GxTest, ScissorCullingAndCoplanarState) {
    // Edges are stored with 342 added, and the far ones are inclusive: 0 becomes 0x156, 640
    // becomes 342 + 639 = 0x3D5 and 480 becomes 342 + 479 = 0x335. The query has to undo both
    // steps.
    EXPECT_EQ(capture([] { GXSetScissor(0, 0, 640, 480); }),
              (Bytes{0x61, 0x20, 0x15, 0x61, 0x56, 0x61, 0x21, 0x3D, 0x53, 0x35}));
    GXSetScissor(10, 20, 300, 200);
    uint32_t left, top, width, height;
    GXQueryScissor(&left, &top, &width, &height);
    EXPECT_EQ(left, 10u);
    EXPECT_EQ(top, 20u);
    EXPECT_EQ(width, 300u);
    EXPECT_EQ(height, 200u);

    // The register holds 2 for mode 1, and the query has to turn it back.
    GXSetCullMode(1);
    EXPECT_EQ((state().gen_mode >> 14) & 3, 2u);
    uint32_t mode;
    GXQueryCullMode(&mode);
    EXPECT_EQ(mode, 1u);

    // The 0xFE load limits the next BP load to bit 19, so the other general mode bits keep their
    // values in the hardware register.
    const Bytes coplanar = capture([] { GXSetCoplanarEnable(1); });
    EXPECT_EQ(coplanar, concat({bp(0xFE080000), bp(state().gen_mode)}));
    EXPECT_EQ(state().gen_mode >> 19 & 1, 1u);
    EXPECT_EQ(capture([] { GXSetClipControl(1); }), xf(0x1005, {1}));
    EXPECT_EQ(capture([] { GXSetEfbClearValues(GXColor{1, 2, 3, 4}, 0x1234567); }),
              concat({bp(0x4F000401), bp(0x50000203), bp(0x51234567)}));
}

TEST_F(GxTest, TextureCopyCarriesSourceDestinationAndTargetThenPublishes) {
    static uint8_t destination[16];
    const uint64_t address = reinterpret_cast<uintptr_t>(destination);
    platform::gx::fifo::begin_frame();
    const Bytes copy = capture([] {
        GXSetTexCopySrc(0, 0, 320, 240);
        GXSetTexCopyDst(160, 120, 6, 1);
        GXCopyTex(destination, 1);
    });
    // The address goes out as two 32-bit halves, high half first. The second argument of GXCopyTex
    // is bit 11 of the last word, which is gone after the copy with 0.
    EXPECT_EQ(copy, concat({{0x50, 0x00, 0x35}, be32(0), be32(0), be32(320), be32(240),
                            {0x50, 0x00, 0x36}, be32(160), be32(120), be32(6), {1},
                            {0x50, 0x00, 0x37}, be32(uint32_t(address >> 32)), be32(uint32_t(address)),
                            bp(0x52000800)}));
    EXPECT_EQ(platform::gx::fifo::published_position(),
              platform::gx::fifo::base_position() + platform::gx::fifo::pending_size());
    GXCopyTex(destination, 0);
    EXPECT_EQ(state().copy_control, 0x52000000u);
}

TEST_F(GxTest, DisplayCopiesAndFifoObjectsAreAcceptedWithoutWrites) {
    EXPECT_TRUE(capture([] {
                    GXSetDisplayCopySource(0, 0, 640, 480);
                    GXSetDisplayCopyDest(640, 480);
                    GXSetDisplayCopyGamma(0);
                    GXCopyDisplay(nullptr, 1);
                    GXSetDepthTexture(0, 17, 0);
                    GXInvalidateTexCache();
                }).empty());
    EXPECT_EQ(GXSetDisplayCopyYScale(1.0f), 0u);
    GXFifoObj object{};
    GXSetCpuFifoObject(&object);
    EXPECT_EQ(GXGetCpuFifoObject(), &object);
    uint8_t flags[5];
    GXReadGpuStatus(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]);
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(flags[0] + flags[1] + flags[3] + flags[4], 0);
    void* read = &object;
    void* write = &object;
    GXGetFifoReadWrite(&object, &read, &write);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(write, nullptr);
}

TEST(EfbTest, CpuFifoObjectIsNullBeforeAnyIsSet) {
    // A fresh process: nothing has set one yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test binary anew for the child, so an object set by an earlier
    // test is not inherited.
    EXPECT_EXIT(
        {
            std::exit(GXGetCpuFifoObject() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EfbTest, OverscanAdjustmentShrinksFramebufferAndMovesTheOrigin) {
    GXRenderModeObj mode{};
    mode.tv_mode = 0;
    mode.fb_width = 640;
    mode.efb_height = 480;
    mode.xfb_height = 480;
    mode.vi_x_origin = 40;
    mode.vi_width = 640;
    mode.vi_height = 480;
    mode.xfb_mode = 0;
    GXRenderModeObj out;
    // The width loses the margin of 8 on both sides: 640 - 16 = 624. With xfb_mode 0 the
    // xfb_height loses 12 only once, with 1 it loses 12 twice.
    GXAdjustRenderModeForOverscan(&mode, &out, 8, 12);
    EXPECT_EQ(out.fb_width, 624);
    EXPECT_EQ(out.efb_height, 480 - 24);
    EXPECT_EQ(out.xfb_height, 480 - 12);
    EXPECT_EQ(out.vi_x_origin, 48);
    EXPECT_EQ(out.vi_y_origin, 12);
    EXPECT_EQ(out.vi_width, 624);
    EXPECT_EQ(out.vi_height, 456);
    mode.xfb_mode = 1;
    GXAdjustRenderModeForOverscan(&mode, &mode, 8, 12);  // in place
    EXPECT_EQ(mode.xfb_height, 480 - 24);
}

TEST_F(GxTest, FogWritesItsFiveRegisters) {
    // Perspective: B = 1000/999 is halved once, so the shift is 2 and a = A / 4.
    const Bytes fog = capture([] { GXSetFog(2, 10, 100, 1, 1000, GXColor{0x11, 0x22, 0x33, 0x44}); });
    const float big_a = (1000.0f * 1) / ((100.0f - 10) * (1000.0f - 1));
    const float b = 1000.0f / 999.0f * 0.5f;
    const float c = 10.0f / 90.0f;
    EXPECT_EQ(bp_words(fog), (std::vector<uint32_t>{
                                 0xEE000000 | float_bits(big_a / 4) >> 12,
                                 0xEF000000 | (uint32_t(b * 8388638.0) & 0xFFFFFF), 0xF0000002,
                                 0xF1000000 | (float_bits(c) >> 12) | 2 << 21, 0xF2112233}));

    // Equal start and end, or near and far, would divide by zero, so fixed values are used: a and
    // c are 0 and b is 0.5, as 0.5 * 8388638 = 4194319.
    EXPECT_EQ(bp_words(capture([] { GXSetFog(2, 5, 5, 1, 1, GXColor{}); })),
              (std::vector<uint32_t>{0xEE000000, 0xEF000000 | 4194319, 0xF0000001, 0xF1400000,
                                     0xF2000000}));
    EXPECT_EQ(bp_words(capture([] { GXSetFog(10, 5, 5, 1, 1, GXColor{}); })),
              (std::vector<uint32_t>{0xEE000000, 0xEF000000, 0xF0000000, 0xF1500000, 0xF2000000}));
    const Bytes ortho = capture([] { GXSetFog(8 | 1, 2, 6, 0, 8, GXColor{}); });
    EXPECT_EQ(bp_words(ortho)[0], 0xEE000000 | float_bits(2.0f) >> 12);
    EXPECT_EQ(bp_words(ortho)[3], 0xF1000000 | float_bits(0.5f) >> 12 | 1 << 20 | 1 << 21);
}

TEST_F(GxTest, FogRangeAdjustment) {
    const uint16_t table[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x1FFF};
    // The centre is stored as 320 + 342 = 662, with bit 10 as the enable. Each factor word holds
    // two 12-bit values, the second one higher, so 0x1FFF is cut to 0xFFF.
    EXPECT_EQ(capture([&] { GXSetFogRangeAdjust(0, 320, table); }), bp(0xE8000000 | 662));
    const std::vector<uint32_t> words = bp_words(capture([&] { GXSetFogRangeAdjust(1, 320, table); }));
    EXPECT_EQ(words, (std::vector<uint32_t>{0xE9002001, 0xEA004003, 0xEB006005, 0xEC008007,
                                            0xEDFFF009, 0xE8000000 | (662 + 0x400)}));
}

TEST_F(GxTest, BlendDepthAndWriteEnables) {
    GXSetColorWriteEnable(1);
    // 0x4BC is 4 << 8, 5 << 5 and bits 4, 3 and 2 for alpha, colour and dither. The later calls
    // change their own bits and keep the others: 0x1C drops to 0xC and then to 0x8.
    EXPECT_EQ(capture([] { GXSetBlendMode(3, 4, 5, 0); }), bp(0x410004BC | 1 | 1 << 11));
    EXPECT_EQ(capture([] { GXSetBlendMode(2, 0, 0, 7); }), bp(0x41000000 | 0x1C | 2 | 7 << 12));
    EXPECT_EQ(capture([] { GXSetAlphaWriteEnable(0); }), bp(0x41000000 | 0xC | 2 | 7 << 12));
    EXPECT_EQ(capture([] { GXSetDitherEnable(0); }), bp(0x41000000 | 0x8 | 2 | 7 << 12));
    EXPECT_EQ(capture([] { GXSetZMode(0, 7, 1); }), bp(0x40000000 | 7 << 1 | 1 << 4));
    EXPECT_EQ(capture([] { GXSetDepthBeforeTexture(0); }), bp(0x43000000));
    EXPECT_EQ(capture([] { GXSetConstantDstAlpha(1, 0x80); }), bp(0x42000180));
}

TEST_F(GxTest, PixelFormatWritesOnlyChangesAndSelectsYuvComponents) {
    EXPECT_TRUE(capture([] { GXSetPixelFmt(0, 0); }).empty());
    // Cleared so that the dirty bit seen below can only come from the format change, which leaves
    // the general mode register to be written later.
    state().dirty = 0;
    EXPECT_EQ(capture([] { GXSetPixelFmt(2, 0); }), bp(0x43000042));
    EXPECT_EQ((state().gen_mode >> 9) & 1, 1u);
    EXPECT_TRUE(state().dirty & GXDirtyGenMode);
    EXPECT_EQ(capture([] { GXSetPixelFmt(5, 0); }), concat({bp(0x43000044), bp(0x42000200)}));
    EXPECT_EQ((state().gen_mode >> 9) & 1, 0u);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GXSetPixelFmt(9, 0), "GXSetPixelFmt: unsupported pixel format 9");
}

TEST_F(GxTest, InterlaceLinesAndPoints) {
    const uint32_t mask = state().indirect_mask;
    EXPECT_EQ(capture([] { GXSetInterlaceFieldMask(1, 0); }), bp(0x44000002));
    EXPECT_EQ(capture([] { GXSetInterlaceFieldMode(1, 1); }),
              concat({bp(0x22400606), bp(mask), bp(0x68000001), bp(mask)}));
    EXPECT_EQ(capture([] { GXSetLineWidthAndOffset(12, 3); }), bp(0x2243060C));
    // Lines and points share this register: width 12 in the low byte, point size 9 in the next,
    // then the offsets as 3 << 16 and 5 << 19.
    EXPECT_EQ(capture([] { GXSetPointSizeAndOffset(9, 5); }), bp(0x226B090C));
    uint8_t size;
    uint32_t offset;
    GXQueryLineWidth(&size, &offset);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(offset, 3u);
    GXQueryPointSize(&size, &offset);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(offset, 5u);
    EXPECT_EQ(capture([] { GXSetTexCoordOffsetEnable(7, 1, 1); }), bp(0x3E0C0000));
}

}  // namespace
