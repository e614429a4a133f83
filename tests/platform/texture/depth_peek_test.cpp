// The depth peek's arithmetic and its result store, without a GPU: the
// compute pass's parameters per frame-fit mode, GX Z of depth values, reads.
#include <gtest/gtest.h>

#include <vector>

#include "platform/texture/depth_peek.h"
#include "platform/texture/efb_copy_conversion.h"

namespace {

using namespace platform::gfx;

// The scale is EFB pixels per VI pixel. For 1920 x 960 over 640 x 480 the ratios are 3 and 2. Fit
// takes the smaller, 2, for both axes, so the picture covers 640 * 2 = 1280 columns, and half of
// the 640 left over gives the offset of 320.
TEST(DepthPeek, ParametersMapTheViSizeOntoTheEfbPerFitMode) {
    struct Case {
        uint32_t src_w, src_h, mode;
        float scale_x, scale_y, offset_x, offset_y;
    };
    const Case cases[] = {
        {1280, 960, 0, 2, 2, 0, 0},    // fit, same aspect
        {1920, 960, 0, 2, 2, 320, 0},  // fit, wider EFB: centred
        {1920, 960, 1, 3, 2, 0, 0},    // stretch
        {1920, 960, 2, 1, 1, 0, 0},    // no scaling
        {0, 960, 0, 1, 1, 0, 0},       // an empty EFB leaves the identity
    };
    for (const Case& c : cases) {
        const DepthPeekParams p = depth_peek_params(c.src_w, c.src_h, 640, 480, c.mode);
        EXPECT_EQ(p.dst_size[0], 640u);
        EXPECT_EQ(p.dst_size[1], 480u);
        EXPECT_EQ(p.src_size[0], c.src_w);
        EXPECT_FLOAT_EQ(p.scale[0], c.scale_x) << c.src_w << " mode " << c.mode;
        EXPECT_FLOAT_EQ(p.scale[1], c.scale_y) << c.src_w << " mode " << c.mode;
        EXPECT_FLOAT_EQ(p.offset[0], c.offset_x) << c.src_w << " mode " << c.mode;
        EXPECT_FLOAT_EQ(p.offset[1], c.offset_y) << c.src_w << " mode " << c.mode;
    }
}

// Depth 0 gives the largest Z and depth 1 gives zero. Half of 0xFFFFFF is 8388607.5, and the
// expected value is the whole number above it. Depths outside 0 to 1 clamp to the nearer end.
TEST(DepthPeek, GxZRunsOppositeToDepthIn24Bits) {
    EXPECT_EQ(gx_z24_of_depth(0.0f), 0xFFFFFFu);
    EXPECT_EQ(gx_z24_of_depth(1.0f), 0u);
    EXPECT_EQ(gx_z24_of_depth(0.5f), 8388608u);
    EXPECT_EQ(gx_z24_of_depth(-1.0f), 0xFFFFFFu);
    EXPECT_EQ(gx_z24_of_depth(2.0f), 0u);
}

TEST(DepthPeek, ReadsAnswerOnlyInsideTheLastResult) {
    uint32_t z = 0;
    // The store outlives a single call, so the test empties it first and again at the end.
    depth_peek_store(0, 0, {});
    EXPECT_FALSE(depth_peek_read(0, 0, &z)) << "an empty result";
    // Words are stored row by row: (2, 1) is word 1 * 3 + 2 = 5, the last one, whose top byte is
    // dropped on reading.
    depth_peek_store(3, 2, {1, 2, 3, 4, 5, 0xFF000006});
    ASSERT_TRUE(depth_peek_read(2, 1, &z));
    EXPECT_EQ(z, 6u) << "24 bits of the stored word";
    // Column 3 of row 0 would land on word 3, which exists, so x has to be checked against the
    // width and not just the index against the size.
    EXPECT_FALSE(depth_peek_read(3, 0, &z));
    EXPECT_FALSE(depth_peek_read(0, 2, &z));
    depth_peek_store(0, 0, {});
}

TEST(CopyFormats, NamesAndDepthFormats) {
    EXPECT_EQ(gx_tex_fmt_name(1), "GX_TF_I8");
    EXPECT_EQ(gx_tex_fmt_name(78), "GX_TF_BC1_PC");
    EXPECT_EQ(gx_tex_fmt_name(44), "GX_CTF_GB8");
    EXPECT_EQ(gx_tex_fmt_name(9), "GXTexFmt(9)");
    // Walking the whole range also proves that no other number below 80 counts as a depth format.
    for (uint32_t f = 0; f < 80; ++f) {
        const bool z = f == 17 || f == 19 || f == 22 || f == 48 || f == 57 || f == 58 || f == 60;
        EXPECT_EQ(is_z_copy_format(f), z) << f;
    }
    EXPECT_TRUE(copy_conversion_shader(6).empty()) << "RGBA8 has no conversion";
    EXPECT_NE(copy_conversion_shader(19).find("gx_z24"), std::string::npos);
}

}  // namespace
