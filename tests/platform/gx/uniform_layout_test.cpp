// The uniform block: which members a shader section's block has, its size up
// to the 3,840-byte window, and the bytes filled from the decoded state in the
// declaration's order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gx/uniform_layout.h"

namespace gx = platform::gx;
using gx::ShaderSection;
using gx::TevStage;
using gx::UniformLayout;

namespace {

// Alignment 16 shows the unrounded sizes; the tests put 256 back.
class UniformLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { gx::set_uniform_offset_alignment(16); }
    // The alignment is global to the process and outlives the fixture object, so a test may change
    // it halfway, as the first one does, without affecting the next.
    void TearDown() override { gx::set_uniform_offset_alignment(256); }
};

// One stage: colour (zero, texture, rasterised, zero), alpha likewise, both
// to prev, coordinate and map 0, channel COLOR0A0; colour 0 unlit from the
// register, alpha 0 unlit from the vertex.
ShaderSection example_section() {
    ShaderSection s;
    s.tev_stage_count = 1;
    TevStage& st = s.tev_stages[0];
    st.color_in = {15, 8, 10, 15};
    st.alpha_in = {7, 4, 5, 7};
    st.tex_coord = 0;
    st.tex_map = 0;
    st.channel = 4;
    s.channels[0].mat_src = 0;
    s.channels[2].mat_src = 1;
    return s;
}

TEST_F(UniformLayoutTest, TexturedStageNeedsOneChannelMemberAndOneMap) {
    const UniformLayout l = gx::compute_uniform_layout(example_section());
    EXPECT_EQ(l.tevregs_loaded, 0u);
    EXPECT_EQ(l.tevregs_written, 1u);
    EXPECT_EQ(l.texcoords_used, 1u);
    EXPECT_EQ(l.texmaps_used, 1u);
    EXPECT_EQ(l.channels_used, 1u);
    // The 1520 bytes are 16 for the viewport sizes, 64 for the projection, 20 * 48 for position
    // and texture matrices and 10 * 48 for normal matrices. Colour 0's material, the eight
    // coordinate scales and map 0's size and bias follow, 1680 in total, which rounds up to 7 *
    // 256 = 1792 below.
    EXPECT_EQ(l.size, 1520u + 16 + 128 + 16);
    gx::set_uniform_offset_alignment(256);
    EXPECT_EQ(gx::compute_uniform_layout(example_section()).size, 1792u);
}

TEST_F(UniformLayoutTest, MembersByCondition) {
    // Cases state their cost relative to this size, so a change to the fixed members does not
    // disturb them.
    const uint32_t base = gx::compute_uniform_layout(example_section()).size;
    struct Case {
        const char* name;
        void (*edit)(ShaderSection&);
        // Unsigned, so the case that saves a member is written -16u; the addition wraps around to
        // base - 16.
        uint32_t extra_bytes;
    };
    const Case cases[] = {
        {"alpha output to reg1 never written before", [](ShaderSection& s) { s.tev_stages[0].alpha_op.out_reg = 2; }, 16},
        {"reading C0 after a stage wrote reg0",
         [](ShaderSection& s) {
             // Stage 0 writes colour and alpha of register 1 before stage 1 reads it through input
             // 2. The shader computes the value itself, so no member is needed to load it.
             s.tev_stage_count = 2;
             s.tev_stages[0].color_op.out_reg = 1;
             s.tev_stages[0].alpha_op.out_reg = 1;
             s.tev_stages[1] = s.tev_stages[0];
             s.tev_stages[1].color_in = {2, 15, 15, 15};
             s.tev_stages[1].color_op.out_reg = 0;
             s.tev_stages[1].alpha_op.out_reg = 0;
         },
         0},
        {"konst fraction", [](ShaderSection& s) { s.tev_stages[0].color_in.a = 14; s.tev_stages[0].kcolor_sel = 7; }, 0},
        {"konst colour 0", [](ShaderSection& s) { s.tev_stages[0].color_in.a = 14; s.tev_stages[0].kcolor_sel = 12; }, 16},
        {"konst 1 alpha", [](ShaderSection& s) { s.tev_stages[0].color_in.a = 14; s.tev_stages[0].kcolor_sel = 29; }, 16},
        {"konst alpha 3 red", [](ShaderSection& s) { s.tev_stages[0].alpha_in.a = 6; s.tev_stages[0].kalpha_sel = 19; }, 16},
        {"identity post matrix", [](ShaderSection& s) { s.tex_gens[0].post_mtx = 125; }, 0},
        {"post matrix 19", [](ShaderSection& s) { s.tex_gens[0].post_mtx = 64 + 3 * 19; }, 960},
        {"any fog", [](ShaderSection& s) { s.fog_type = 13; }, 80},
        {"lines", [](ShaderSection& s) { s.draw_flags = 1; }, 16},
        {"lit colour 0 with register ambient", [](ShaderSection& s) { s.channels[0].lighting = 1; }, 656 + 16},
        {"lit alpha 0 with vertex ambient",
         [](ShaderSection& s) {
             // The ambient colour comes from the vertex, so just the lighting data is added,
             // without the 16 bytes that a register ambient costs in the case above.
             s.channels[2].lighting = 1;
             s.channels[2].amb_src = 1;
         },
         656},
        {"lighting on a channel nobody reads", [](ShaderSection& s) { s.channels[1].lighting = 1; }, 0},
        {"rasterised zero reads no channel", [](ShaderSection& s) { s.tev_stages[0].channel = 6; }, -16u},
        {"indirect matrix 2 with its own map",
         [](ShaderSection& s) {
             // Using one indirect matrix brings in the whole array, 3 * 32 = 96 bytes. The
             // indirect stage samples a map other than 0, whose size and bias add 16. Without a
             // matching stage count, as in the next case, the selection costs nothing.
             s.ind_stage_count = 1;
             s.ind_stages[0] = {1, 3, 0, 0};
             s.tev_stages[0].ind_matrix = 2;
         },
         96 + 16},
        {"indirect stage beyond the count", [](ShaderSection& s) { s.tev_stages[0].ind_matrix = 2; }, 0},
        {"bump coordinate lights its source",
         [](ShaderSection& s) {
             // The stage reads just coordinate 0, but its bump generator builds on coordinate 1.
             // That source must therefore be generated too, and its post matrix 70 brings in the
             // 960-byte array, next to the 656 bytes of lighting.
             s.tex_gens[0].type = 3;
             s.tex_gens[0].bump_source = 1;
             s.tex_gens[1].post_mtx = 70;
         },
         656 + 960},
    };
    for (const Case& c : cases) {
        // A fresh section for each case, so edits do not pile up.
        ShaderSection s = example_section();
        c.edit(s);
        EXPECT_EQ(gx::compute_uniform_layout(s).size, base + c.extra_bytes) << c.name;
    }
}

// Everything the block can hold: 3,840 bytes exactly, the window's size.
ShaderSection largest_section() {
    ShaderSection s;
    s.draw_flags = 1;
    s.fog_type = 2;
    s.tev_stage_count = 4;
    for (uint32_t i = 0; i < 4; ++i) {
        TevStage& st = s.tev_stages[i];
        // Stage i reads colour and alpha of register i before writing that register, so all four
        // have to be loaded. Giving a stage another output register could break this and shrink
        // the block.
        st.color_in = {i * 2, 8, 10, 14};
        st.alpha_in = {i, 4, 5, 6};
        // Colour selections 12 to 15 and alpha selections 16 to 19 both name constants 0 to 3, so
        // the four constant colours are in use.
        st.kcolor_sel = 12 + i;
        st.kalpha_sel = 16 + i;
        st.tex_coord = i;
        st.tex_map = i;
        st.channel = i % 2 ? 5 : 4;
        st.color_op.out_reg = i;
        st.alpha_op.out_reg = i;
        st.ind_stage = i;
        // Yields 1, 2, 3, 1, which covers the three indirect matrices.
        st.ind_matrix = 1 + i % 3;
    }
    s.ind_stage_count = 4;
    // The indirect stages use maps 4 to 7 and the TEV stages 0 to 3, so the eight maps are bound
    // without overlap.
    for (uint32_t i = 0; i < 4; ++i) s.ind_stages[i] = {4 + i, 4 + i, 0, 0};
    for (auto& c : s.channels) c = {0, 0, 1, 1, 1, {}};
    s.tex_gens[0].post_mtx = 64;
    return s;
}

TEST_F(UniformLayoutTest, TheLargestBlockFillsTheWindow) {
    const UniformLayout l = gx::compute_uniform_layout(largest_section());
    // The parts add up exactly: 1520 fixed, 16 for lines, 64 for registers, 656 for lighting, 128
    // for eight channel colours, 64 for constants, 960 for post matrices, 80 for fog, 128 for
    // scales, 96 for indirect matrices and 128 for maps make 3840. A new member or a larger one
    // breaks the limit.
    EXPECT_EQ(l.size, gx::kMaxUniformSizeBytes);
    EXPECT_EQ(l.texmaps_used, 0xFFu);
    EXPECT_EQ(l.ind_mtx_used, 7u);
    EXPECT_EQ(l.kcolors_used, 0xFu);
    EXPECT_EQ(l.tevregs_loaded, 0xFu);
    // A default state is enough, because the byte count depends on the layout and not on the
    // values.
    const gx::DecodedGXState state;
    EXPECT_EQ(gx::fill_uniform_data(l, state).size(), gx::kMaxUniformSizeBytes);
}

TEST(UniformLayoutDeathTest, ABlockPastTheWindowEndsTheProcess) {
    // The threadsafe style runs the statement in a freshly started process. The alignment of 4096
    // is set there and does not leak into the parent, so no fixture has to restore it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With an alignment of 4,096 bytes every block rounds past the window.
    EXPECT_DEATH(
        {
            gx::set_uniform_offset_alignment(4096);
            gx::compute_uniform_layout(largest_section());
        },
        "Uniform size exceeds maximum: 4096 > 3840");
}

float f32_at(std::span<const uint8_t> bytes, size_t offset) {
    // Copying the bytes avoids reading a float through a pointer to bytes. The value is taken in
    // host byte order, and offset + 4 must not pass the end of the span.
    float v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

uint32_t u32_at(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

TEST_F(UniformLayoutTest, FillWritesMembersInDeclarationOrder) {
    gx::DecodedGXState state;
    state.target_viewport = {0, 0, 1280, 960, 0, 1};
    state.logical_viewport = {0, 0, 640, 480, 0, 1};
    state.point_size = 12;
    state.point_tex_offset = 3;
    state.tex_coord_scales[2].point_offset = 1;
    // Entries count from 1 to 16, so a misplaced row or column shows up as a wrong number.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) state.projection[r][c] = static_cast<float>(r * 4 + c + 1);
    state.matrices[0].position[0][0] = 7.0f;
    state.texture_matrices[9][2][3] = 8.0f;
    state.matrices[9].normal[2][3] = 9.0f;
    state.channel_colors[0].material[1] = 0.5f;
    // Scales are stored minus one: 63 and 31 come out as 64 and 32.
    state.tex_coord_scales[7] = {63, 31, 0, 0, 0, 0, 0, 0};
    state.maps[0].image0 = (127u << 10) | 255u;
    // The bias is a signed byte in 1/32 steps, so -16 means -0.5. The cast through uint8_t drops
    // the sign extension, which would otherwise fill the bits above the field.
    state.maps[0].mode0 = static_cast<uint32_t>(static_cast<uint8_t>(-16)) << 9;

    ShaderSection s = example_section();
    // Drawing points adds the 16-byte member at offset 16, which moves the projection from 16 to
    // 32 and what follows by the same amount.
    s.draw_flags = 3;
    const UniformLayout l = gx::compute_uniform_layout(s);
    const std::span<const uint8_t> b = gx::fill_uniform_data(l, state);
    // Fatal on a mismatch, because the reads below index into the span without a bounds check.
    ASSERT_EQ(b.size(), l.size);
    EXPECT_EQ(f32_at(b, 0), 1280.0f);
    EXPECT_EQ(f32_at(b, 12), 480.0f);
    EXPECT_EQ(f32_at(b, 16), 2.0f);    // point size 12 / 6
    EXPECT_EQ(f32_at(b, 20), 1.0f);
    EXPECT_EQ(f32_at(b, 24), 0.25f);   // offset setting 3
    EXPECT_EQ(u32_at(b, 28), 4u);      // coordinate 2's point offset
    EXPECT_EQ(f32_at(b, 32), 1.0f);    // proj row 0
    EXPECT_EQ(f32_at(b, 64), -9.0f);   // row 2 negated
    EXPECT_EQ(f32_at(b, 92), 16.0f);
    EXPECT_EQ(f32_at(b, 96), 7.0f);                    // postex_mtx[0]
    // Texture matrices follow the ten position matrices in one array, so number 9 is entry 19. The
    // 44 is row 2, column 3 of a 48-byte matrix: 2 * 16 + 12.
    EXPECT_EQ(f32_at(b, 96 + 19 * 48 + 44), 8.0f);     // postex_mtx[19]: texture matrix 9
    EXPECT_EQ(f32_at(b, 96 + 960 + 9 * 48 + 44), 9.0f);  // nrm_mtx[9]
    const size_t after_matrices = 96 + 960 + 480;
    EXPECT_EQ(f32_at(b, after_matrices + 4), 0.5f);    // cc0_mat
    const size_t scales = after_matrices + 16;
    EXPECT_EQ(f32_at(b, scales + 7 * 16), 64.0f);
    EXPECT_EQ(f32_at(b, scales + 7 * 16 + 4), 32.0f);
    const size_t size_bias = scales + 128;
    EXPECT_EQ(f32_at(b, size_bias), 256.0f);
    EXPECT_EQ(f32_at(b, size_bias + 4), 128.0f);
    EXPECT_EQ(f32_at(b, size_bias + 8), -0.5f);
    EXPECT_EQ(l.size, size_bias + 16);
}

TEST_F(UniformLayoutTest, FillOfLinesFogAndIndirectMatrices) {
    gx::DecodedGXState state;
    // Line width is in sixths of a pixel, like point size: 9 / 6 = 1.5.
    state.line_width = 9;
    state.half_aspect = 1;
    state.line_tex_offset = 5;
    state.fog_color[0] = 0.25f;
    state.fog_a = 2.0f;
    state.fog_b = 3.0f;
    float c = 4.0f;
    // The state keeps this value as raw bits, so the float is copied in bytewise instead of being
    // converted.
    std::memcpy(&state.fog_c, &c, 4);
    state.fog_range_center = 320;
    // Factors are in 1/64 steps, so these ten read back as 1 to 10.
    for (int i = 0; i < 10; ++i) state.fog_range_factors[i] = static_cast<uint16_t>(64 * (i + 1));
    state.ind_matrices[1] = {{1, 2, 3, 4, 5, 6}, -2, 0};

    ShaderSection s = example_section();
    s.draw_flags = 2;
    s.fog_type = 2;
    s.ind_stage_count = 1;
    // Selection 2 means array index 1, since 0 stands for no matrix; this is why ind_matrices[1]
    // is filled above.
    s.tev_stages[0].ind_matrix = 2;
    const UniformLayout l = gx::compute_uniform_layout(s);
    const std::span<const uint8_t> b = gx::fill_uniform_data(l, state);
    EXPECT_EQ(f32_at(b, 16), 1.5f);
    EXPECT_EQ(f32_at(b, 20), 0.5f);
    EXPECT_EQ(f32_at(b, 24), 1.0f);
    const size_t fog = 32 + 64 + 960 + 480 + 16;  // after cc0_mat
    EXPECT_EQ(f32_at(b, fog), 0.25f);
    EXPECT_EQ(f32_at(b, fog + 16), 2.0f);
    EXPECT_EQ(f32_at(b, fog + 20), 3.0f);
    EXPECT_EQ(f32_at(b, fog + 24), 4.0f);
    EXPECT_EQ(f32_at(b, fog + 28), 0.0f);  // centre 320 of 640
    // The factors are swapped within each pair, 2 before 1 up to 10 before 9, and the last two
    // places hold 9, which pads the ten values to three groups of four.
    const float k[12] = {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 9, 9};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f32_at(b, fog + 32 + 4 * i), k[i]) << i;
    // The fog block takes 80 bytes and the coordinate scales 128. An indirect matrix then takes
    // 32: its six values back to back, followed by the scale 2^exponent at byte 24.
    const size_t ind = fog + 80 + 128;
    EXPECT_EQ(f32_at(b, ind + 32), 1.0f);      // matrix 1, first column
    EXPECT_EQ(f32_at(b, ind + 32 + 16), 5.0f);
    EXPECT_EQ(f32_at(b, ind + 32 + 24), 0.25f);  // 2^-2
}

TEST(UniformTextureSizeBias, SizesAndArbitraryMipBias) {
    gx::DecodedGXState state;
    gx::BoundTextureInfo none;
    EXPECT_EQ(gx::texture_size_bias(state, 3, none), (std::array<float, 4>{0, 0, 0, 0}));
    state.maps[3].width = 100;
    state.maps[3].height = 50;
    // An image word of 0 would mean 1x1 in the minus-one encoding; the result of 100 by 50 shows
    // that the explicit fields win.
    state.maps[3].image0 = 0;
    EXPECT_EQ(gx::texture_size_bias(state, 3, none), (std::array<float, 4>{100, 50, 0, 0}));
    // Render scale 2 with a GPU texture as wide as its GX size: one level finer.
    state.target_viewport = {0, 0, 1280, 960, 0, 1};
    // The bias is raised by log2(2) = 1 just when the second flag is set; the plain texture below,
    // with equal sizes, stays at 0.
    gx::BoundTextureInfo arbitrary{true, true, 100};
    EXPECT_EQ(gx::texture_size_bias(state, 3, arbitrary)[2], 1.0f);
    gx::BoundTextureInfo plain{true, false, 100};
    EXPECT_EQ(gx::texture_size_bias(state, 3, plain)[2], 0.0f);
}

}  // namespace
