// GX API calls through the FIFO and the command processor into the decoded
// GX state: the register handlers field by field, the register caches, the
// write mask and the paired registers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "decode_fixture.h"

namespace gx = platform::gx;
using namespace gx_test;

namespace {

// EXPECT_FLOAT_EQ allows a few units of rounding, so a byte of 51 decoded as 51 / 255 matches
// 0.2f.
void expect_color(const float* actual, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(actual[0], r);
    EXPECT_FLOAT_EQ(actual[1], g);
    EXPECT_FLOAT_EQ(actual[2], b);
    EXPECT_FLOAT_EQ(actual[3], a);
}

void write_xf_words(uint16_t address, std::initializer_list<uint32_t> words) {
    // The header announces exactly the number of words that follow. A wrong count would make the
    // command processor take data for commands, or commands for data.
    gx::write_xf_header(address, static_cast<uint32_t>(words.size()));
    for (uint32_t w : words) gx::write_u32(w);
}

// XF registers carry floats as their raw IEEE bits inside 32-bit words.
uint32_t f(float value) { return std::bit_cast<uint32_t>(value); }

TEST_F(DecodeTest, PixelEngineAndCullSettersDecodeFieldByField) {
    GXSetBlendMode(1, 2, 7, 0);
    GXSetZMode(1, 2, 0);
    GXSetAlphaCompare(4, 10, 1, 2, 20);
    GXSetColorWriteEnable(0);
    GXSetConstantDstAlpha(1, 0x80);
    GXSetPixelFmt(1, 0);
    GXSetCullMode(1);
    GXSetNumTevStages(3);
    GXSetNumChans(2);
    GXSetNumTexGens(4);
    // The count setters leave their change pending until a flush, so a plain sync would not show
    // the three counts.
    GXFlushAndWait();
    // This is a reference to the live state, so the checks after the later sync see new values
    // through it.
    const gx::DecodedGXState& s = decoded();
    EXPECT_EQ(s.blend_mode, 1u);
    EXPECT_EQ(s.blend_src, 2u);
    EXPECT_EQ(s.blend_dst, 7u);
    EXPECT_EQ(s.depth_compare, 1);
    EXPECT_EQ(s.depth_func, 2u);
    EXPECT_EQ(s.depth_update, 0);
    EXPECT_EQ(s.color_update, 0);
    EXPECT_EQ(s.alpha_update, 1);
    EXPECT_EQ(s.alpha_comp0, 4u);
    EXPECT_EQ(s.alpha_ref0, 10u);
    EXPECT_EQ(s.alpha_op, 1u);
    EXPECT_EQ(s.alpha_comp1, 2u);
    EXPECT_EQ(s.alpha_ref1, 20u);
    EXPECT_EQ(s.dst_alpha, 0x80);
    EXPECT_EQ(s.pixel_format, gx::kPixelRgba6Z24);
    EXPECT_EQ(s.cull_mode, 1u);
    EXPECT_EQ(s.tev_stage_count, 3);
    EXPECT_EQ(s.channel_count, 2);
    EXPECT_EQ(s.tex_gen_count, 4);

    GXSetConstantDstAlpha(0, 0x80);
    GXSetBlendMode(3, 4, 5, 0);
    sync();
    // Turning the constant alpha off decodes to -1, even though the call still passes 0x80.
    EXPECT_EQ(s.dst_alpha, -1);
    EXPECT_EQ(s.blend_mode, 3u);
}

TEST_F(DecodeTest, TevStagesOrdersAndConstantsDecode) {
    GXSetTevOrder(3, 2, 5, 5);  // coordinate 2, map 5, GX_COLOR1A1
    // 0xFF means no coordinate, map or channel, and the decoded map keeps it as 0xFF instead of a
    // map number.
    GXSetTevOrder(4, 0xFF, 0xFF, 0xFF);
    GXSetTevColorIn(3, 1, 2, 3, 4);
    GXSetTevAlphaIn(3, 5, 6, 1, 2);
    GXSetTevColorOp(3, 1, 2, 3, 0, 2);
    GXSetTevSwapSelect(3, 1, 2);
    GXSetTevKColorSel(3, 0x1C);
    GXSetTevKAlphaSel(3, 0x1D);
    // Four different selectors in reverse order would expose a mix-up between components.
    GXSetTevSwapTable(1, 3, 2, 1, 0);
    // The bytes decode by division by 255: 51 becomes 0.2 and 102 becomes 0.4. Colour and constant
    // registers share register addresses, so this call and the next also check that the two kinds
    // stay apart.
    GXSetTevColor(1, GXColor{255, 51, 0, 102});
    GXSetTevKColor(2, GXColor{0, 255, 51, 255});
    sync();
    const gx::TevStage& t = decoded().tev_stages[3];
    EXPECT_EQ(t.tex_map, 5u);
    EXPECT_EQ(t.tex_coord, 2u);
    EXPECT_EQ(t.channel, 5u);
    EXPECT_EQ(decoded().tev_stages[4].tex_map, 0xFFu);
    EXPECT_EQ(t.color_in.a, 1u);
    EXPECT_EQ(t.color_in.d, 4u);
    EXPECT_EQ(t.alpha_in.a, 5u);
    EXPECT_EQ(t.alpha_in.d, 2u);
    EXPECT_EQ(t.color_op.op, 1u);
    EXPECT_EQ(t.color_op.bias, 2u);
    EXPECT_EQ(t.color_op.scale, 3u);
    EXPECT_EQ(t.color_op.clamp, 0);
    EXPECT_EQ(t.color_op.out_reg, 2u);
    EXPECT_EQ(t.ras_swap, 1u);
    EXPECT_EQ(t.tex_swap, 2u);
    EXPECT_EQ(t.kcolor_sel, 0x1Cu);
    EXPECT_EQ(t.kalpha_sel, 0x1Du);
    const gx::SwapEntry& swap = decoded().swap_table[1];
    EXPECT_EQ((std::array{swap.red, swap.green, swap.blue, swap.alpha}), (std::array{3u, 2u, 1u, 0u}));
    expect_color(decoded().tev_registers[1], 1.0f, 0.2f, 0.0f, 0.4f);
    expect_color(decoded().tev_konst[2], 0.0f, 1.0f, 0.2f, 1.0f);
}

// Raw register words where the fields' edges matter.
TEST_F(DecodeTest, RegisterFieldEdgesDecodeAsSigned11BitsAndCompareOps) {
    // A bias of 3 marks a compare operation, and the scale and subtract bits then choose which
    // one: 8 + 2 * 2 + 1 = 13. Bias and scale no longer have their usual meaning, so both decode
    // as 0.
    gx::write_bp(0xC2000000 | 3u << 16 | 1u << 18 | 2u << 20);  // stage 1 colour: compare op
    gx::write_bp(0xE2000000 | 0x7FF);                        // colour register 1: R = -1
    // Each element is a signed 11-bit value over 1024: 0x400 is -1024 and gives -1, while 0x3FF
    // gives 1023 / 1024.
    gx::write_bp(0x09000000 | 0x400 | 0x3FFu << 11);         // matrix 1 column 0
    gx::write_bp(0x00000000);                                // generation mode all zero
    sync();
    const gx::TevOp& op = decoded().tev_stages[1].color_op;
    EXPECT_EQ(op.op, 13u);
    EXPECT_EQ(op.bias, 0u);
    EXPECT_EQ(op.scale, 0u);
    EXPECT_FLOAT_EQ(decoded().tev_registers[1][0], -1.0f / 255.0f);
    EXPECT_FLOAT_EQ(decoded().ind_matrices[1].m[0], -1.0f);
    EXPECT_FLOAT_EQ(decoded().ind_matrices[1].m[1], 1023.0f / 1024.0f);
    // The scale exponent is stored with a bias of 17, so scale bits of zero decode to -17.
    EXPECT_EQ(decoded().ind_matrices[1].scale_exp, -17);
    // The register holds the stage count minus one, so an all-zero word still means one stage.
    EXPECT_EQ(decoded().tev_stage_count, 1);

    struct CullCase { uint32_t bits; uint32_t mode; };
    // The register numbers the two single-face modes the other way round from the API, so bits 1
    // and 2 swap, while 0 and 3 stay as they are.
    for (CullCase c : {CullCase{0, 0}, {1, 2}, {2, 1}, {3, 3}}) {
        // The top byte of this word is zero, so it addresses the generation mode register, with
        // the cull field at bit 14.
        gx::write_bp(c.bits << 14);
        sync();
        EXPECT_EQ(decoded().cull_mode, c.mode) << "cull bits " << c.bits;
    }
}

TEST_F(DecodeTest, FogParametersFollowTheirRegisters) {
    GXSetFog(2, 10.0f, 100.0f, 1.0f, 1000.0f, GXColor{255, 0, 51, 0});
    sync();
    const gx::DecodedGXState& s = decoded();
    // With start 10, end 100, near 1 and far 1000, A is 1000 / (90 * 999), about 0.0111, and B is
    // 1000 / 999, about 1.001.
    const double big_a = 1000.0 * 1.0 / ((100.0 - 10.0) * (1000.0 - 1.0));
    const double big_b = 1000.0 / (1000.0 - 1.0);
    EXPECT_EQ(s.fog_type, 2u);
    // The registers hold shortened mantissas, so the decoded values are compared with a tolerance.
    EXPECT_NEAR(s.fog_a, big_a, big_a * 1e-3);
    EXPECT_NEAR(s.fog_b, big_b, big_b * 1e-3);
    // fog_c is kept as raw bits, so it is cast back to a float first. Its value is start / (end -
    // start) = 10 / 90.
    EXPECT_NEAR(std::bit_cast<float>(s.fog_c), 10.0 / 90.0, 1e-3);
    // The fog colour register has no alpha, so alpha decodes as 1 although the call passed 0.
    expect_color(s.fog_color, 1.0f, 0.0f, 0.2f, 1.0f);

    gx::write_bp(0xEF800000);
    gx::write_bp(0xF0000001);
    sync();
    // The magnitude 0x800000 is 8388608, and a shift of 1 scales it by one. The divisor is
    // 8388638, not 2^23, so the result lies just below 1.
    EXPECT_FLOAT_EQ(s.fog_b, static_cast<float>(8388608.0 / 8388638.0));
}

TEST_F(DecodeTest, UnchangedLoadsSetNoDirtyBitExceptCopyAndTlut) {
    GXSetBlendMode(1, 4, 5, 0);
    sync();
    // The flags build up until cleared, so they are reset here to make the next check speak for
    // the repeated call alone.
    decoded().dirty = 0;
    GXSetBlendMode(1, 4, 5, 0);
    sync();
    EXPECT_EQ(decoded().dirty, 0);

    GXCopyTex(reinterpret_cast<void*>(0x1000), 1);
    // A copy is an action, not a setting, so the second identical call must reach the renderer as
    // well.
    GXCopyTex(reinterpret_cast<void*>(0x1000), 1);
    gx::write_bp(0x65000403);
    sync();
    decoded().dirty = 0;
    // The palette memory may hold new colours, so an identical load still marks the textures
    // dirty. The low bits select palette 3, and the field from bit 10 holds 1, which decodes to
    // two entries.
    gx::write_bp(0x65000403);
    sync();
    ASSERT_EQ(renderer_.copies.size(), 2u);
    EXPECT_EQ(renderer_.copies[1], (std::pair<uint64_t, bool>{0x1000, true}));
    EXPECT_EQ(decoded().dirty, gx::kDirtyTextures);
    EXPECT_EQ(decoded().tluts[3].entry_count, 2);
}

TEST_F(DecodeTest, WriteMaskAppliesToExactlyOneLoad) {
    gx::write_bp(0x4F123456);
    gx::write_bp(0xFE0000FF);
    gx::write_bp(0x4FABCDEF);  // only bits 0-7 change
    sync();
    EXPECT_EQ(decoded().bp_images[0x4F], 0x4F1234EFu);
    gx::write_bp(0xFE0000FF);
    // An unchanged load must still use up the mask. If the mask survived, the next load would
    // change only the low byte and leave 0x4F123401 instead of 0x4F000001.
    gx::write_bp(0x4F0000EF);  // masked and unchanged
    gx::write_bp(0x4F000001);  // full mask again
    sync();
    EXPECT_EQ(decoded().bp_images[0x4F], 0x4F000001u);
    // The mask register goes back to all 24 bits after the load it covered.
    EXPECT_EQ(decoded().bp_images[0xFE], 0xFFFFFFu);

    // The coplanar setter masks the generation mode to its one bit: the stage
    // count set before it waits for the flush.
    GXSetNumTevStages(5);
    GXSetCoplanarEnable(1);
    sync();
    EXPECT_EQ(decoded().tev_stage_count, 1);
    // The shift binds tighter than the bitwise and, so this tests bit 19, the coplanar flag.
    EXPECT_TRUE(decoded().bp_images[0x00] & 1u << 19);
    // The flush sends the pending generation mode, and with it the stage count of 5.
    GXFlushAndWait();
    EXPECT_EQ(decoded().tev_stage_count, 5);
}

TEST_F(DecodeTest, PairedRegistersMakeTheirPartnerApplyAgain) {
    GXSetNumChans(1);
    GXFlushAndWait();
    decoded().dirty = 0;
    gx::write_xf(0x1009, 2);           // the XF count changes
    // A word equal to its image is normally skipped. The XF write before it touched the paired
    // count, so this one must apply again and set the channel count back to 1.
    gx::write_bp(gx::state().gen_mode);  // BP 0x00 equal to its image
    sync();
    EXPECT_EQ(decoded().channel_count, 1);
    EXPECT_TRUE(decoded().dirty & gx::kDirtyPipeline);

    GXSetCurrentMtx(6);
    sync();
    decoded().dirty = 0;
    // The low six bits are the position matrix index in rows. Clearing them selects matrix 0 on
    // the XF side while the CP image still says 6.
    gx::write_xf(0x1018, gx::state().matrix_index_a & ~0x3Fu);  // XF says matrix 0
    gx::write_cp(0x30, gx::state().matrix_index_a);              // CP equal to its image: applies
    sync();
    // Row 6 divided by three rows per matrix is matrix 2, so the CP word was applied despite being
    // equal to its image.
    EXPECT_EQ(decoded().position_matrix, 2u);
}

TEST_F(DecodeTest, ViewportGroupNeedsAllSixWords) {
    // The words are scale x, y, z and then offset x, y, z. The left edge is 660 - 320 - 340 = 0,
    // the width is 2 * 320, and near is (16777215 - 16777215) / 16777215 = 0.
    write_xf_words(0x101A, {f(320), f(-240), f(16777215), f(660), f(580), f(16777215)});
    // Five words do not complete the group, so no viewport comes from them, and the renderer sees
    // two in total.
    write_xf_words(0x101A, {f(1), f(2), f(3), f(4), f(5)});
    // This load starts two registers early, at the matrix indices, and runs on through the whole
    // viewport group. A z scale of 0 puts near and far both at 1.
    write_xf_words(0x1018, {0x3F, 0x1000, f(100), f(-50), f(0), f(440), f(390), f(16777215)});
    sync();
    ASSERT_EQ(renderer_.viewports.size(), 2u);
    EXPECT_EQ(renderer_.viewports[0], (gx::Viewport{0, 0, 640, 480, 0, 1}));
    EXPECT_EQ(renderer_.viewports[1], (gx::Viewport{0, 0, 200, 100, 1, 1}));
    // 0x3F is row 63, and 63 / 3 = 21.
    EXPECT_EQ(decoded().position_matrix, 21u);
    // The second index word, 0x1000, has its set bit at position 12, above the two six-bit fields
    // for generators 4 and 5.
    EXPECT_EQ(decoded().tex_gens[4].mtx, 0u);
    EXPECT_EQ(decoded().tex_gens[5].mtx, 0u);

    GXSetViewport(10, 20, 300, 200, 0, 1);
    sync();
    EXPECT_EQ(renderer_.viewports.back(), (gx::Viewport{10, 20, 300, 200, 0, 1}));
}

TEST_F(DecodeTest, ProjectionAppliesOnChangeOrAfterTheFullMatrixCommand) {
    Mtx44 m = {{2, 0, 0.5f, 0}, {0, 3, 0.25f, 0}, {0, 0, -1, -2}, {0, 0, -1, 0}};
    GXSetProjection(m, 0);
    sync();
    EXPECT_EQ(decoded().projection[0][2], 0.5f);
    // The projection load carries six values and a type, so the -1 in the last row comes from the
    // perspective type.
    EXPECT_EQ(decoded().projection[3][2], -1.0f);
    EXPECT_EQ(decoded().projection[2][3], -2.0f);
    decoded().dirty = 0;
    GXSetProjection(m, 0);
    sync();
    EXPECT_EQ(decoded().dirty, 0);

    uint32_t words[16] = {};
    words[15] = f(9);
    GXSetProjectionMatrix44(words);
    sync();
    EXPECT_EQ(decoded().projection[3][3], 9.0f);
    decoded().dirty = 0;
    // The projection registers still equal their images here. Without a forced apply after the
    // full matrix command, this call would be skipped and the 9 would stay in the matrix.
    GXSetProjection(m, 0);
    sync();
    EXPECT_EQ(decoded().projection[3][3], 0.0f);
    EXPECT_EQ(decoded().dirty, gx::kDirtyUniforms);
}

TEST_F(DecodeTest, MatrixAndLightMemoryFillTheirSlots) {
    Mtx m;
    // The elements run from 1 to 12, so a misplaced row or column shows up in the checks.
    for (int i = 0; i < 12; ++i) m[i / 4][i % 4] = static_cast<float>(i + 1);
    // Ids count rows, three to a matrix: 3 is slot 1, texture ids start at 30 so 33 is slot 1, and
    // post-transform ids start at 64 so 67 is slot 1 too.
    GXLoadPosMtxImm(m, 3);
    GXLoadNrmMtxImm(m, 3);
    GXLoadTexMtxImm(&m[0][0], 33, 0);
    GXLoadTexMtxImm(&m[0][0], 67, 0);
    GXLightObj light{};
    GXInitLightColor(&light, GXColor{255, 0, 51, 255});
    GXInitLightPos(&light, 1, 2, 3);
    GXInitLightAttn(&light, 4, 5, 6, 7, 8, 9);
    // The light is named by a bit, so 0x4 fills light 2.
    GXLoadLightObjImm(&light, 0x4);
    sync();
    const gx::DecodedGXState& s = decoded();
    EXPECT_EQ(std::memcmp(s.matrices[1].position, m, sizeof m), 0);
    EXPECT_EQ(s.matrices[1].normal[2][2], 11.0f);  // rows and columns 0-2 from the 9 words
    EXPECT_EQ(s.matrices[1].normal[1][0], 5.0f);
    // Normal memory has nine words per matrix, so the fourth column has no source and stays 0.
    EXPECT_EQ(s.matrices[1].normal[0][3], 0.0f);
    EXPECT_EQ(std::memcmp(s.texture_matrices[1], m, sizeof m), 0);
    EXPECT_EQ(std::memcmp(s.post_matrices[1], m, sizeof m), 0);
    expect_color(s.lights[2].color, 1.0f, 0.0f, 0.2f, 1.0f);
    EXPECT_EQ(s.lights[2].position[2], 3.0f);
    EXPECT_EQ(s.lights[2].angle_atten[0], 4.0f);
    EXPECT_EQ(s.lights[2].distance_atten[2], 9.0f);

    // A light load at word 3 fills colour through direction; one at word 0
    // drops its first three words.
    write_xf_words(0x613, {0xFFFFFFFF, f(1), f(1), f(1), f(2), f(2), f(2), f(3), f(3), f(3),
                           f(4), f(5), f(6)});
    // Light 2 starts at 0x620. The three sevens are dropped, the zero colour word comes next, and
    // the remaining zeros overwrite what GXLoadLightObjImm stored.
    write_xf_words(0x620, {f(7), f(7), f(7), 0x00000000, f(0), f(0), f(0), f(0), f(0), f(0),
                           f(0), f(0), f(0), f(0), f(0), f(0)});
    sync();
    expect_color(s.lights[1].color, 1, 1, 1, 1);
    EXPECT_EQ(s.lights[1].direction[2], 6.0f);
    EXPECT_EQ(s.lights[2].position[0], 0.0f);
    expect_color(s.lights[2].color, 0, 0, 0, 0);
}

TEST_F(DecodeTest, MatrixLoadsLongerThanTheirRegionStopAtItsEnd) {
    std::vector<uint32_t> words(40, f(5));
    // Position slot 9 starts at word 9 * 12 = 108, which is 0x06C. The surplus words must still be
    // read from the stream, or the next header would not be found.
    gx::write_xf_header(0x06C, 40);  // the last position slot, then 28 words too many
    for (uint32_t w : words) gx::write_u32(w);
    gx::write_xf_header(0x457, 30);  // the last normal slot
    for (int i = 0; i < 30; ++i) gx::write_u32(f(6));
    sync();
    EXPECT_EQ(decoded().matrices[9].position[2][3], 5.0f);
    // Texture matrices follow directly after the position slots, so a load that ran on would have
    // put a 5 here.
    EXPECT_EQ(decoded().texture_matrices[0][0][0], 0.0f);
    EXPECT_EQ(decoded().matrices[9].normal[2][2], 6.0f);
}

TEST_F(DecodeTest, ChannelsAndTextureGeneratorsDecode) {
    // Channel 4 sets colour 0 and alpha 0 together, which are records 0 and 2, as the loop below
    // checks. The mask 0x81 names lights 0 and 7, which the register keeps in two separate fields.
    GXSetChanCtrl(4, 1, 1, 0, 0x81, 2, 1);  // GX_COLOR0A0: lit, ambient from vertex, spot
    GXSetChanAmbColor(4, GXColor{255, 0, 0, 255});
    // Channel 5 covers colour 1 and alpha 1, so the alpha side of this call lands in record 3.
    GXSetChanMatColor(5, GXColor{0, 0, 255, 0});
    // The last argument is the post-transform matrix. In the two calls after this one, 60 and 125
    // are the identity matrices.
    GXSetTexCoordGen2(1, 0, 4, 30, 1, 64);  // 3x4 from texture coordinate 0
    GXSetTexCoordGen2(2, 10, 19, 60, 0, 125);  // colour 0 to coordinate
    GXSetTexCoordGen2(3, 3, 13, 60, 0, 125);  // bump with light 1 from coordinate 1
    sync();
    const gx::DecodedGXState& s = decoded();
    for (int c : {0, 2}) {
        const gx::ColorChannel& ch = s.channels[c];
        EXPECT_EQ(ch.lighting, 1) << c;
        EXPECT_EQ(ch.amb_src, 1u) << c;
        EXPECT_EQ(ch.mat_src, 0u) << c;
        EXPECT_EQ(ch.diffuse_fn, 2u) << c;
        EXPECT_EQ(ch.atten_fn, 1u) << c;
        EXPECT_EQ(s.channel_colors[c].light_mask, 0x81u) << c;
    }
    expect_color(s.channel_colors[0].ambient, 1, 0, 0, 1);
    expect_color(s.channel_colors[2].ambient, 1, 0, 0, 1);
    expect_color(s.channel_colors[3].material, 0, 0, 1, 0);
    const gx::TexGen& g1 = s.tex_gens[1];
    EXPECT_EQ((std::array{g1.type, g1.src, g1.mtx, g1.post_mtx}), (std::array{0u, 4u, 30u, 64u}));
    EXPECT_EQ(g1.normalize, 1);
    EXPECT_EQ(s.tex_gens[2].type, 10u);
    EXPECT_EQ(s.tex_gens[2].src, 19u);
    EXPECT_EQ(s.tex_gens[3].type, 3u);
    EXPECT_EQ(s.tex_gens[3].bump_source, 1);
}

TEST_F(DecodeTest, VertexFormatsArraysAndStridesDecode) {
    static const float positions[6] = {};
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_NBT, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0 + 7, GX_DIRECT);
    GXSetVtxAttrFmt(2, GX_VA_POS, 1, GX_S16, 7);
    GXSetVtxAttrFmt(2, GX_VA_NBT, 2, GX_S8, 6);
    GXSetVtxAttrFmt(2, GX_VA_TEX0 + 7, 1, GX_F32, 3);
    // The fields of texture coordinate 4 are split over two format registers, with the fraction
    // apart from count and type. It is not in the descriptor, so it adds nothing to the vertex
    // size.
    GXSetVtxAttrFmt(2, GX_VA_TEX0 + 4, 1, GX_U16, 9);
    GXSetArray(GX_VA_POS, positions, sizeof positions, 6, 1);
    GXSetArray(GX_LIGHT_ARRAY, positions, sizeof positions, 64, 0);
    // Descriptor and format changes are held back until a flush.
    GXFlushAndWait();
    const gx::DecodedGXState& s = decoded();
    EXPECT_EQ(s.vtx_desc[GX_VA_PNMTXIDX], 1u);
    EXPECT_EQ(s.vtx_desc[GX_VA_POS], GX_INDEX16);
    // The NBT attribute has no descriptor entry of its own here and decodes into the normal's.
    EXPECT_EQ(s.vtx_desc[GX_VA_NRM], GX_INDEX8);
    EXPECT_EQ(s.vtx_desc[GX_VA_TEX0 + 7], GX_DIRECT);
    const gx::VertexAttrFormat& pos = s.vtx_fmt[2][GX_VA_POS];
    EXPECT_EQ((std::array{pos.count, pos.type, uint32_t{pos.frac}}), (std::array{1u, 3u, 7u}));
    EXPECT_EQ(s.vtx_fmt[2][GX_VA_NRM].count, 2u);
    EXPECT_EQ(s.vtx_fmt[2][GX_VA_NRM].frac, 6);
    const gx::VertexAttrFormat& t7 = s.vtx_fmt[2][GX_VA_TEX0 + 7];
    EXPECT_EQ((std::array{t7.count, t7.type, uint32_t{t7.frac}}), (std::array{1u, 4u, 3u}));
    const gx::VertexAttrFormat& t4 = s.vtx_fmt[2][GX_VA_TEX0 + 4];
    EXPECT_EQ((std::array{t4.count, t4.type, uint32_t{t4.frac}}), (std::array{1u, 2u, 9u}));
    EXPECT_EQ(s.arrays[GX_VA_POS].pointer, reinterpret_cast<uintptr_t>(positions));
    EXPECT_EQ(s.arrays[GX_VA_POS].size, sizeof positions);
    EXPECT_EQ(s.arrays[GX_VA_POS].stride, 6);
    EXPECT_EQ(s.arrays[GX_VA_POS].little_endian, 1);
    EXPECT_EQ(s.arrays[GX_LIGHT_ARRAY].stride, 64);
    EXPECT_EQ(s.arrays[GX_LIGHT_ARRAY].little_endian, 0);
    // 1 matrix index + 2 position index + 3 normal indices + 8 texture bytes.
    EXPECT_EQ(gx::command_processor::vertex_size(2), 14);
    EXPECT_EQ(s.cached_vertex_format, 2u);
    // A changed format must drop the cached vertex size. One float instead of two takes 4 bytes
    // off, so 14 becomes 10.
    GXSetVtxAttrFmt(2, GX_VA_TEX0 + 7, 0, GX_F32, 3);
    GXFlushAndWait();
    EXPECT_EQ(s.cached_vertex_format, gx::kNoVertexFormat);
    EXPECT_EQ(gx::command_processor::vertex_size(2), 10);
}

TEST_F(DecodeTest, TextureAndPaletteLoadsFillTheirRecords) {
    static uint8_t texels[64], palette[32];
    GXTexObj obj;
    // This makes an 8 by 4 texture of format 9 with mipmaps on, tied to palette 3, the slot loaded
    // below.
    GXSetupTexObjPalette(&obj, texels, 8, 4, 9, 1, 2, 1, 3);
    GXLoadTexObj(&obj, 5);
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, palette, 2, 16);
    GXLoadTlut(&tlut, 3);
    sync();
    const gx::TextureMapRecord& map = decoded().maps[5];
    EXPECT_EQ(map.address, reinterpret_cast<uintptr_t>(texels));
    EXPECT_EQ((std::array{map.width, map.height, map.format, map.tlut_name}), (std::array{8u, 4u, 9u, 3u}));
    EXPECT_EQ(map.id, obj.id);
    EXPECT_EQ(map.flags, gx::kMapMipmapped);
    EXPECT_EQ(map.mode0, obj.mode0);
    EXPECT_EQ(map.image0, obj.image0);
    const gx::TlutRecord& t = decoded().tluts[3];
    EXPECT_EQ(t.address, reinterpret_cast<uintptr_t>(palette));
    EXPECT_EQ(t.entry_count, 16);
    EXPECT_EQ(t.format, 2u);
    EXPECT_EQ(t.load_address, tlut.load_image);
    EXPECT_EQ(renderer_.calls, (std::vector<std::string>{"epoch"}));

    // The same objects again: nothing to rebuild, no new epoch.
    decoded().dirty = 0;
    GXLoadTexObj(&obj, 5);
    sync();
    EXPECT_EQ(decoded().dirty & gx::kDirtyTextures, 0);
    // The texture registers of the reload change nothing; only a new object does.
    obj.version += 1;
    // The id and registers are as before, so the raised version alone makes this load count as
    // new.
    GXLoadTexObj(&obj, 5);
    sync();
    EXPECT_EQ(decoded().dirty & gx::kDirtyTextures, gx::kDirtyTextures);
    EXPECT_EQ(decoded().maps[5].version, obj.version);

    // A released object loaded again counts as new, and is no longer released.
    decoded().dirty = 0;
    // The flag is set by hand here to stand in for a release while the record stays loaded.
    decoded().maps[5].flags |= gx::kMapReleased;
    GXLoadTexObj(&obj, 5);
    sync();
    EXPECT_EQ(decoded().dirty & gx::kDirtyTextures, gx::kDirtyTextures);
    // The load replaces the flags as a whole, so the released bit goes and the mipmap bit remains.
    EXPECT_EQ(decoded().maps[5].flags, gx::kMapMipmapped);
}

TEST_F(DecodeTest, ScissorCornersBecomeARectangle) {
    GXSetScissor(10, 20, 300, 200);
    // Corners are stored with an offset of 342, and the far corner is inclusive. Right edge 5
    // against left edge 10 gives a width held at 0, and rows 20 to 100 give a height of 81.
    gx::write_bp(0x21000000 | (342u + 5) << 12 | (342u + 100));  // right edge left of the left one
    sync();
    // GXSetScissor loads two corner registers and each reports a rectangle, so index 0 is a
    // half-updated one and index 1 is the complete result.
    ASSERT_EQ(renderer_.scissors.size(), 3u);
    EXPECT_EQ(renderer_.scissors[1], (gx::ScissorRect{10, 20, 300, 200}));
    EXPECT_EQ(renderer_.scissors[2], (gx::ScissorRect{10, 20, 0, 81}));
}

TEST_F(DecodeTest, ExtensionCommandsReachTheRendererAndTheState) {
    GXPushDebugGroup("abc");
    // An empty label must still arrive as a marker of its own.
    GXInsertDebugMarker("");
    GXPopDebugGroup();
    GXSetTargetViewport(1, 2, 3, 4, 0, 1);
    GXSetTargetScissor(0, 0, 640, 480);
    GXSetTexCopySrc(1, 2, 3, 4);
    GXSetTexCopyDst(32, 16, 6, 1);
    GXBeginOffscreenPass(128, 64);
    GXEndOffscreenPass();
    gx::write_extension(gx::GX_PLATFORM_RELEASE_TEXTURE);
    // The release command carries a 32-bit id, while the address below takes 64 bits. Each operand
    // must have the width its command reads, or the stream loses its place.
    gx::write_u32(7);
    gx::write_extension(gx::GX_PLATFORM_INVALIDATE_ADDRESS);
    gx::write_u64(0x8000);
    gx::write_extension(gx::GX_PLATFORM_REQUEST_DEPTH_COPY);
    sync();
    // The earlier commands are decoded first and their flags cleared, so the final dirty check
    // covers only the depth bias.
    decoded().dirty = 0;
    GXSetDepthBias(1, 2, 3, 4, 5);
    sync();
    EXPECT_EQ(renderer_.debug, (std::vector<std::string>{"push:abc", "marker:", "pop"}));
    EXPECT_EQ(renderer_.target_viewports.back(), (gx::Viewport{1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(renderer_.target_scissors.back(), (gx::ScissorRect{0, 0, 640, 480}));
    EXPECT_EQ(decoded().copy_source, (gx::ScissorRect{1, 2, 3, 4}));
    EXPECT_EQ(decoded().copy_destination.width, 32u);
    EXPECT_EQ(decoded().copy_destination.format, 6u);
    EXPECT_EQ(decoded().copy_destination.given, 1);
    EXPECT_EQ(renderer_.calls, (std::vector<std::string>{"begin_offscreen 128x64", "end_offscreen",
                                                         "release_texture 7", "invalidate 32768",
                                                         "depth_copy"}));
    EXPECT_EQ(decoded().depth_bias, (gx::DepthBias{1, 2, 3, 4, 5}));
    EXPECT_EQ(decoded().dirty, gx::kDirtyPipeline);
}

}  // namespace

namespace {

// Without a renderer, rectangles are stored as given and released objects
// are marked in their records.
TEST(NoFrameRendererTest, StoresRectanglesUnscaledAndMarksReleasedObjects) {
    // The decoded state is global and this test has no fixture, so it resets the state at both
    // ends.
    gx::command_processor::reset();
    gx::NoFrameRenderer renderer;
    gx::DecodedGXState& s = gx::decoded_state();
    s.dirty = 0;
    renderer.set_viewport(gx::Viewport{0, 50, 640, 480, 0.5f, 1});  // top and depth only
    // Neither the moved top edge nor the new near depth marks anything dirty. The narrower width
    // set next does mark the uniforms.
    EXPECT_EQ(s.dirty, 0);
    EXPECT_EQ(s.logical_viewport, (gx::Viewport{0, 50, 640, 480, 0.5f, 1}));
    // There is no output to scale to, so the target rectangle equals the logical one.
    EXPECT_EQ(s.target_viewport, s.logical_viewport);
    renderer.set_viewport(gx::Viewport{0, 50, 320, 480, 0.5f, 1});
    EXPECT_EQ(s.dirty, gx::kDirtyUniforms);
    renderer.set_scissor(gx::ScissorRect{1, 2, 3, 4});
    EXPECT_EQ(s.target_scissor, (gx::ScissorRect{1, 2, 3, 4}));

    s.maps[2].id = 7;
    s.maps[5].id = 8;
    // A texture map and a palette share the id 7, and each release call looks in its own table.
    s.tluts[4].id = 7;
    renderer.release_texture_object(7);
    renderer.release_tlut_object(7);
    EXPECT_EQ(s.maps[2].flags, gx::kMapReleased);
    // A map with a different id keeps its flags, so a release marks records by id.
    EXPECT_EQ(s.maps[5].flags, 0);
    EXPECT_EQ(s.tluts[4].flags, gx::kMapReleased);
    gx::command_processor::reset();
}

}  // namespace
