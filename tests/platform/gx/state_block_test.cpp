/*
 * Checks the register images kept in the shared GX state and the command bytes that flushing them
 * puts in the FIFO. The setters change images and mark groups dirty; a flush turns the marked
 * groups into CP, BP and XF commands. Most tests assign the dirty mask by hand, so that capture
 * returns the bytes of one group, and then compare them with commands built by the fixture's
 * helpers. The first test starts and stops the FIFO itself.
 */
#include <gtest/gtest.h>

#include "gx_fixture.h"

namespace fifo = platform::gx::fifo;
using namespace gx_test;

namespace {

// Register numbers sit in the top byte of the BP images, so these values check both the default
// and the register each image will be written to.
TEST(StateBlockTest, InitializeSetsEveryRegisterImageToItsDefault) {
    // The FIFO is given this object's address, so it has to live until the shutdown at the end.
    RecordingReader reader;
    fifo::init(&reader);
    GXInitialize(nullptr, 0);
    const GXStateBlock& s = platform::gx::state();

    EXPECT_EQ(s.vtx_desc_low, 0x200u);
    EXPECT_EQ(s.vtx_desc_high, 0u);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(s.vtx_attr_fmt_a[f], 1u << 30);
        EXPECT_EQ(s.vtx_attr_fmt_b[f], 1u << 31);
        EXPECT_EQ(s.vtx_attr_fmt_c[f], 0u);
    }
    EXPECT_EQ(s.line_point, 0x22000606u);
    // All eight texture matrix fields hold 60; the lowest field of the first word, the position
    // matrix, stays 0.
    EXPECT_EQ(s.matrix_index_a, 60u << 6 | 60u << 12 | 60u << 18 | 60u << 24);
    EXPECT_EQ(s.matrix_index_b, 60u | 60u << 6 | 60u << 12 | 60u << 18);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(s.ambient_color[c], 0u);
        EXPECT_EQ(s.material_color[c], 0xFFFFFFFFu);
    }
    for (uint32_t c = 0; c < 8; ++c) {
        EXPECT_EQ(s.tex_coord_scale_s[c], (0x30 + 2 * c) << 24);
        EXPECT_EQ(s.tex_coord_scale_t[c], (0x31 + 2 * c) << 24);
    }
    EXPECT_EQ(s.manual_scale_mask, 0);
    // Both corners are stored with 342 (0x156) added, x in the upper half. The bottom right is
    // 0x3D5 = 342 + 639 and 0x335 = 342 + 479, matching the 640 by 480 viewport below.
    EXPECT_EQ(s.scissor_top_left, 0x20156156u);
    EXPECT_EQ(s.scissor_bottom_right, 0x213D5335u);
    for (uint32_t k = 0; k < 4; ++k) {
        // Each word holds two stages. For k = 1, stage 2 gives 2 | 2 << 3 | 0x40 = 0x52 and stage
        // 3 gives 0x5B, so the image is 0x2905B052. Stages 8 to 15 have no texture, so only the
        // channel bits 0x380 are set.
        const uint32_t even = 2 * k | (2 * k) << 3 | 0x40, odd = (2 * k + 1) | (2 * k + 1) << 3 | 0x40;
        EXPECT_EQ(s.tev_order[k], (0x28 + k) << 24 | even | odd << 12) << k;
        EXPECT_EQ(s.tev_order[k + 4], (0x2C + k) << 24 | 0x380 | 0x380 << 12) << k + 4;
    }
    for (uint32_t stage = 0; stage < 16; ++stage) {
        EXPECT_EQ(s.stage_map[stage], stage < 8 ? stage : 0xFFu);
    }
    EXPECT_EQ(s.indirect_order, 0x27000000u);
    EXPECT_EQ(s.indirect_mask, 0x0F0000FFu);  // brought up to date by the first flush
    EXPECT_EQ(s.indirect_scale[0], 0x25000000u);
    EXPECT_EQ(s.indirect_scale[1], 0x26000000u);
    // Stage 0 passes the rasterised colour (mode 3) with clamping.
    EXPECT_EQ(s.tev_color_env[0], 0xC008FFF8u);
    EXPECT_EQ(s.tev_alpha_env[0], 0xC108FFC0u);
    for (uint32_t stage = 1; stage < 16; ++stage) {
        EXPECT_EQ(s.tev_color_env[stage], (0xC0 + 2 * stage) << 24);
        EXPECT_EQ(s.tev_alpha_env[stage], (0xC1 + 2 * stage) << 24);
    }
    // Two registers form one swap table, with two bits per component. 0x4 and 0xE pick r, g, b, a
    // in order; the next pairs repeat red, green and blue in turn and keep alpha.
    const uint32_t swaps[8] = {0x4, 0xE, 0x0, 0xC, 0x5, 0xD, 0xA, 0xE};
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(s.tev_ksel[k], (0xF6 + k) << 24 | 0x18060 | swaps[k]) << k;
    }
    EXPECT_EQ(s.blend_mode, 0x410004BCu);
    EXPECT_EQ(s.constant_alpha, 0x42000000u);
    EXPECT_EQ(s.depth_mode, 0x40000017u);
    EXPECT_EQ(s.pixel_control, 0x43000040u);
    EXPECT_EQ(s.copy_control, 0u);
    EXPECT_EQ(s.gen_mode, 0x4001u);  // one texture generator, one stage, back faces culled
    for (int m = 0; m < 8; ++m) {
        EXPECT_EQ(s.map_image[m], 0u);
        EXPECT_EQ(s.map_mode[m], 0u);
    }
    EXPECT_EQ(s.has_normal, 0);
    EXPECT_EQ(s.has_binormals, 0);
    const float viewport[6] = {0, 0, 640, 480, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.viewport[i], viewport[i]);
    EXPECT_EQ(s.format_dirty_mask, 0);
    EXPECT_EQ(s.dirty, GXDirtyTexCoordScale | GXDirtyIndirectMask | GXDirtyGenMode | GXDirtyVtxDesc);
    EXPECT_EQ(GXGetCpuFifoObject(), GXGetGpFifoObject());
    EXPECT_NE(GXGetCpuFifoObject(), nullptr);

    // Everything written is a whole, readable command, and every image the
    // flush writes carries its register number.
    const Bytes stream(fifo::buffer_data(), fifo::buffer_data() + fifo::pending_size());
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 6), cp(0x80, 0x80000000));
    const Bytes flush = capture(GXStateFlushDirty);
    const std::vector<uint32_t> words = bp_words(flush);
    // One stage is active, so only coordinate 0 gets scales, and they are zero because no texture
    // is loaded. bp_words leaves out the vertex descriptor commands.
    const std::vector<uint32_t> expected = {0x30000000, 0x31000000, 0x0F000000, 0x4001};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(platform::gx::state().indirect_mask, 0x0F000000u);
    // The result is dropped: the call is made to walk the whole stream command by command.
    bp_words(stream);
    fifo::publish_and_wait();
    fifo::shutdown();
}

TEST_F(GxTest, FlushSetsTextureCoordinateScalesFromTheStagesMaps) {
    GXTexObj a, b;
    GXSetupTexObj(&a, nullptr, 64, 32, 4, 1, 0, 0);  // S repeats
    GXSetupTexObj(&b, nullptr, 16, 8, 4, 0, 1, 0);   // T repeats
    GXLoadTexObj(&a, 0);
    GXLoadTexObj(&b, 1);
    GXSetNumTevStages(2);
    GXSetTevOrder(0, 0, 0, 4);
    GXSetTevOrder(1, 1, 1, 4);
    // Replaces the marks left by the setters, so no other group is in the captured bytes.
    state().dirty = GXDirtyTexCoordScale;
    const Bytes flush = capture(GXStateFlushDirty);
    // A scale holds the size minus one, and bit 16 is set when that direction repeats: width 64
    // with repeat gives 1 << 16 | 63.
    EXPECT_EQ(flush, concat({bp(0x30000000 | 1 << 16 | 63), bp(0x31000000 | 31),
                             bp(0x32000000 | 15), bp(0x33000000 | 1 << 16 | 7)}));
    EXPECT_EQ(state().dirty, 0u);

    // One bit per coordinate: with all eight under manual control the flush must leave the scales
    // alone.
    state().manual_scale_mask = 0xFF;
    state().dirty = GXDirtyTexCoordScale;
    EXPECT_TRUE(capture(GXStateFlushDirty).empty());
}

// Indirect stage 0 reads coordinate 1 and map 2, and the mask has one bit per map, so the word
// ends in 1 << 2 = 4. Marking the group again writes nothing, because the new word equals the
// stored one.
TEST_F(GxTest, FlushWritesTheIndirectMaskOnlyWhenItChanged) {
    GXSetIndirectOrder(0, 1, 2);
    GXSetNumIndirectStages(1);
    state().dirty = GXDirtyIndirectMask;
    EXPECT_EQ(capture(GXStateFlushDirty), bp(0x0F000004));
    state().dirty = GXDirtyIndirectMask;
    EXPECT_TRUE(capture(GXStateFlushDirty).empty());
}

TEST_F(GxTest, FlushWritesOnlyTheDirtyAttributeFormats) {
    state().dirty = GXDirtyVtxAttrFmt;
    // Bits 0 and 2 select formats 0 and 2; each has three registers, at 0x70, 0x80 and 0x90 plus
    // the format number.
    state().format_dirty_mask = 0b00000101;
    const Bytes flush = capture(GXStateFlushDirty);
    EXPECT_EQ(flush, concat({cp(0x70, 1u << 30), cp(0x80, 1u << 31), cp(0x90, 0),
                             cp(0x72, 1u << 30), cp(0x82, 1u << 31), cp(0x92, 0)}));
    EXPECT_EQ(state().format_dirty_mask, 0);
}

TEST_F(GxTest, FlushWritesTheDescriptorsAndTheVertexSpecification) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0 + 1, GX_INDEX16);
    const Bytes flush = capture(GXStateFlushIfDirty);
    // The XF word counts what a vertex carries: one colour, one normal (1 << 2) and two texture
    // coordinates (2 << 4) make 0x25.
    EXPECT_EQ(flush, concat({cp(0x50, 0x200 | 1 << 11 | 1 << 13), cp(0x60, 2 | 3 << 2),
                             xf(0x1008, {0x25})}));
    EXPECT_TRUE(capture(GXStateFlushIfDirty).empty());
}

TEST_F(GxTest, SmallEntryPointsWriteTheirRegisters) {
    EXPECT_EQ(capture(GXFlushPixelControl), bp(0x43000040));
    EXPECT_EQ(capture(GXResetBP63), bp(0x63000000));
    GXSetCurrentMtx(3);
    // The same word goes to both CP and XF, which each keep a copy of the matrix indices.
    EXPECT_EQ(capture([] { GXWriteMatrixIndex(5); }),
              concat({cp(0x40, state().matrix_index_b), xf(0x1019, {state().matrix_index_b})}));
    const uint32_t pending = platform_gx_fifo_pending_size();
    GXInvalidateVertexCache();
    // The command is a lone opcode byte with no operand.
    EXPECT_EQ(platform_gx_fifo_pending_size(), pending + 1);
    platform_gx_fifo_clear();
    EXPECT_EQ(platform_gx_fifo_pending_size(), 0u);
}

}  // namespace
