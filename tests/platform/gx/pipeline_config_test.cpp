// The pipeline configuration built from the decoded state: byte-exact
// defaults, the vertex layout and fields that must not split pipelines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gfx/gx_pipeline.h"
#include "platform/gx/pipeline_config.h"

namespace gx = platform::gx;
using gx::DecodedGXState;
using gx::PipelineConfig;

namespace {

// The vertex format normally sits in the low bits of this opcode, but populate passes it
// separately as 0.
constexpr uint8_t kTriangles = 0x90;

// Vertex format 0: position xyz f32 direct, colour 0 rgba8 direct.
DecodedGXState position_and_colour() {
    // A direct position of three floats takes 12 bytes and the rgba8 colour 4, so the vertex is 16
    // bytes. What stays unset (generators, indirect stages, lighting) is what the equal-bytes test
    // edits later.
    DecodedGXState s;
    s.vtx_desc[9] = 1;
    s.vtx_fmt[0][9] = {1, 4, 0};
    s.vtx_desc[11] = 1;
    s.vtx_fmt[0][11] = {1, 5, 0};
    s.tev_stage_count = 1;
    return s;
}

PipelineConfig populate(const DecodedGXState& s, uint8_t primitive = kTriangles) {
    PipelineConfig c;
    // A byte that populate_pipeline_config skips keeps 0xCD, so checks against literal bytes, such
    // as byte 11 being 0, catch it.
    std::memset(static_cast<void*>(&c), 0xCD, sizeof c);  // every byte must be written
    gx::populate_pipeline_config(c, primitive, 0, s);
    return c;
}

// memcmp compares padding as well as fields, so two configurations match only if their padding is
// written the same way.
bool same_bytes(const PipelineConfig& a, const PipelineConfig& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PipelineConfig, DefaultsAndVertexLayout) {
    const PipelineConfig c = populate(position_and_colour());
    EXPECT_EQ(c.version, 13u);
    EXPECT_EQ(c.reserved, 1u);
    EXPECT_EQ(c.shader.vertex_size, 16);
    const uint8_t absent[8] = {0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00};
    for (uint32_t a : {0u, 10u, 21u, 25u}) EXPECT_EQ(std::memcmp(&c.shader.attrs[a], absent, 8), 0) << a;
    // The first four bytes are input type, component count, component type and offset. Position
    // starts at 0 with three f32 components, and the colour follows at offset 12, which is 3 * 4.
    const uint8_t position[8] = {1, 3, 4, 0, 0, 0, 0, 0};
    const uint8_t colour[8] = {1, 1, 5, 12, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&c.shader.attrs[9], position, 8), 0);
    EXPECT_EQ(std::memcmp(&c.shader.attrs[11], colour, 8), 0);
    EXPECT_EQ(c.shader.tev_stage_count, 1u);
    // Both comparisons are 7, which passes whatever the alpha is, with references of 0. The five
    // 32-bit values are the 20 bytes compared below.
    const uint32_t always[5] = {7, 0, 0, 7, 0};
    EXPECT_EQ(std::memcmp(&c.shader.alpha_compare, always, 20), 0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c);
    EXPECT_EQ(bytes[11], 0);
    // Default TEV stage: inputs 15 and 7, clamp 1, no coordinate, map or channel.
    const gx::TevStage& unused = c.shader.tev_stages[5];
    EXPECT_EQ(unused.color_in.a, 15u);
    EXPECT_EQ(unused.tex_map, 0xFFu);
    // The state enables no texture generator, so slot 7 shows the default source.
    EXPECT_EQ(c.shader.tex_gens[7].src, 21u);
}

TEST(PipelineConfig, NormalSizesByIndexKind) {
    struct Case {
        uint32_t type, count, component;
        uint8_t vertex_size;
    };
    const Case cases[] = {
        {2, 2, 4, 1},   // 8-bit index, separate NBT indices: 3 bytes
        {3, 2, 4, 2},   // 16-bit: 6
        {1, 1, 4, 36},  // direct NBT in f32
    };
    for (const Case& k : cases) {
        DecodedGXState s;
        s.tev_stage_count = 1;
        s.vtx_desc[10] = k.type;
        // A count of 2 asks for separate indices for normal, binormal and tangent. The component
        // type describes the array data, so it does not affect the size of an indexed attribute.
        s.vtx_fmt[0][10] = {k.count, k.component, 0};
        s.arrays[10].stride = 36;
        s.arrays[10].little_endian = 0;
        const PipelineConfig c = populate(s);
        // Three 8-bit indices take 3 bytes, three 16-bit ones take 6, and nine direct floats take
        // 9 * 4 = 36.
        const uint8_t expected = k.type == 2 ? 3 : k.type == 3 ? 6 : 36;
        EXPECT_EQ(c.shader.vertex_size, expected);
        EXPECT_EQ(c.shader.attrs[10].nbt3, k.count == 2 ? 1 : 0);
        // Direct data is not fetched from an array, so its stride is 0 even though the array
        // record says 36.
        EXPECT_EQ(c.shader.attrs[10].stride, k.type == 1 ? 0 : 36);
        EXPECT_EQ(c.shader.attrs[10].little_endian, 0);
    }
}

TEST(PipelineConfig, LargestVertexFitsItsByte) {
    DecodedGXState s;
    s.tev_stage_count = 1;
    // Attributes 0 to 8 are one-byte matrix indices, 9 is the position, 10 the normal, 11 and 12
    // the colours, and 13 to 20 the texture coordinates.
    for (uint32_t a = 0; a <= 20; ++a) {
        s.vtx_desc[a] = 1;
        s.vtx_fmt[0][a] = {1, 4, 0};
    }
    s.vtx_fmt[0][11] = s.vtx_fmt[0][12] = {1, 5, 0};
    // 9 index bytes + 12 for position + 36 for three normal vectors + 2 * 4 for colours + 8 * 8
    // for texture coordinates = 129.
    EXPECT_EQ(populate(s).shader.vertex_size, 129);
}

TEST(PipelineConfig, StateThatDoesNotRenderGivesEqualBytes) {
    const DecodedGXState base = position_and_colour();
    const PipelineConfig reference = populate(base);
    struct Case {
        const char* name;
        // Lambdas that capture nothing convert to this plain function pointer.
        void (*edit)(DecodedGXState&);
    };
    const Case cases[] = {
        {"stage beyond the count", [](DecodedGXState& s) { s.tev_stages[3].color_in.a = 2; }},
        {"generator beyond the count", [](DecodedGXState& s) { s.tex_gens[0].src = 4; }},
        {"indirect stage beyond the count", [](DecodedGXState& s) { s.ind_stages[1].scale_s = 3; }},
        {"unlit channel's other fields",
         [](DecodedGXState& s) {
             s.channels[1].amb_src = 1;
             s.channels[1].diffuse_fn = 2;
             s.channels[1].atten_fn = 0;
         }},
        {"always/always alpha test with references", [](DecodedGXState& s) {
             s.alpha_ref0 = 9;
             s.alpha_op = 2;
             s.alpha_ref1 = 200;
         }},
        {"constant alpha without an alpha channel", [](DecodedGXState& s) { s.dst_alpha = 0x40; }},
    };
    for (const Case& c : cases) {
        // Starting from a fresh copy keeps one case's edit out of the next, so a failure belongs
        // to the named case alone.
        DecodedGXState s = base;
        c.edit(s);
        EXPECT_TRUE(same_bytes(populate(s), reference)) << c.name;
    }
}

TEST(PipelineConfig, PrimitiveClassCullingAndDepthBias) {
    DecodedGXState s = position_and_colour();
    s.cull_mode = 1;
    // The five values differ so that the checks show which one was picked: triangles take the
    // third as bias, the fourth as slope and the fifth as clamp, while lines and points take the
    // first as bias.
    s.depth_bias = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    const PipelineConfig triangles = populate(s);
    EXPECT_EQ(triangles.shader.draw_flags & 3, 0);
    EXPECT_EQ(triangles.cull_mode, 1u);
    EXPECT_EQ(triangles.depth_bias, 3.0f);
    EXPECT_EQ(triangles.depth_bias_slope, 4.0f);
    EXPECT_EQ(triangles.depth_bias_clamp, 5.0f);
    // Quads, triangle strips and fans share class 0 with plain triangles.
    for (uint8_t p : {0x80, 0x98, 0xA0}) EXPECT_EQ(populate(s, p).shader.draw_flags & 3, 0) << int(p);
    const struct {
        uint8_t primitive, primitive_class;
    } expansions[] = {{0xA8, 1}, {0xB0, 2}, {0xB8, 3}};
    for (const auto& e : expansions) {
        const PipelineConfig c = populate(s, e.primitive);
        EXPECT_EQ(c.shader.draw_flags & 3, e.primitive_class);
        // Lines and points have no facing, so the cull mode of 1 must not reach their pipeline.
        EXPECT_EQ(c.cull_mode, 0u);
        EXPECT_EQ(c.depth_bias, 1.0f);
    }
}

TEST(PipelineConfig, BlendFactorsFollowTheEfbFormat) {
    DecodedGXState s = position_and_colour();
    // Factors 6 and 7 are destination alpha and its inverse. Without an alpha channel, destination
    // alpha counts as 1, so they become one (1) and zero (0).
    s.blend_src = 6;
    s.blend_dst = 7;
    s.alpha_update = 1;
    s.dst_alpha = 0x40;
    const PipelineConfig no_alpha = populate(s);
    EXPECT_EQ(no_alpha.blend_src, 1u);
    EXPECT_EQ(no_alpha.blend_dst, 0u);
    EXPECT_EQ(no_alpha.alpha_update, 0);
    // All ones means no constant alpha. The 0x40 set above is dropped because this format has
    // nowhere to store it.
    EXPECT_EQ(no_alpha.dst_alpha, 0xFFFFFFFFu);
    s.pixel_format = gx::kPixelRgba6Z24;
    const PipelineConfig with_alpha = populate(s);
    EXPECT_EQ(with_alpha.blend_src, 6u);
    EXPECT_EQ(with_alpha.blend_dst, 7u);
    EXPECT_EQ(with_alpha.dst_alpha, 0x40u);
    s.dst_alpha = -1;
    EXPECT_EQ(populate(s).dst_alpha, 0xFFFFFFFFu);
}

TEST(PipelineConfig, CountsBeyondTheRecordsAreClamped) {
    DecodedGXState s = position_and_colour();
    // The count can say 7, but there are four indirect stage records, so it is cut to 4 before it
    // can index past them.
    s.ind_stage_count = 7;
    s.tex_gen_count = 15;
    const PipelineConfig c = populate(s);
    EXPECT_EQ(c.shader.ind_stage_count, 4u);
}

TEST(PipelineConfigDeathTest, InvalidVertexDescriptionsEndTheProcess) {
    // This style runs the test binary again for the death check instead of continuing in a bare
    // fork, which matters when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DecodedGXState s = position_and_colour();
    s.vtx_desc[13] = 5;
    s.vtx_fmt[0][13] = {1, 4, 0};
    // The pattern is a regular expression, so the parentheses of the message are escaped.
    EXPECT_DEATH(populate(s), "populate_pipeline_config: Invalid vertex type GXAttrType\\(5\\)");
    // The state is rebuilt so that the bad type on attribute 13 cannot end the process before the
    // bad position count does.
    s = position_and_colour();
    s.vtx_fmt[0][9] = {2, 4, 0};
    EXPECT_DEATH(populate(s), "comp_cnt_count: Unsupported attr/cnt GX_VA_POS GX_NRM_NBT3");
}

// Culling every face has no WebGPU cull mode; the pipeline that takes it writes nothing.
TEST(PipelineConfig, EveryCullModeIsUsableAndAFifthIsNot) {
    gx::PipelineConfig c;
    c.shader.tev_stage_count = 1;
    c.shader.vertex_size = 12;
    // Three f32 components match the vertex size of 12, which leaves the cull mode as the one
    // value the loop varies.
    c.shader.attrs[9] = {.input_type = 1, .component_count = 3, .component_type = 4};
    std::string why;
    for (uint32_t mode = 0; mode <= gx::kCullAll; ++mode) {
        c.cull_mode = mode;
        EXPECT_TRUE(gx::pipeline_config_usable(c, &why)) << mode << why;
    }
    EXPECT_EQ(gx::cull_mode(gx::kCullAll), WGPUCullMode_None);
    c.cull_mode = 4;
    EXPECT_FALSE(gx::pipeline_config_usable(c, &why));
    // The text is compared whole, so a change to its wording or to the default depth function
    // breaks this check.
    EXPECT_EQ(why, "depth function 0, cull mode 4");
}

}  // namespace
