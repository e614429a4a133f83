// The WGSL generator's text: single expressions (attribute fetch,
// TEV inputs and operations, the alpha test's folding) and the statements a
// whole module carries for the configurations that matter. Whether the text
// compiles is checked on the device in tests/platform/gfx.
#include <gtest/gtest.h>

#include <string>

#include "platform/gx/shader_gen.h"
#include "platform/gx/shader_gen_internal.h"

namespace gx = platform::gx;
using gx::ShaderSection;
using gx::TevStage;

namespace {

// Builds a small valid configuration that the tests below edit. Attribute 9 is three direct floats
// at offset 0 (12 bytes) and attribute 11 a packed colour at offset 12 (4 bytes), which gives the
// 16-byte stride. The single stage feeds zeros to a, b and c and the rasterised channel to d, so
// the text is short and one edit stands out.
ShaderSection plain_section() {
    ShaderSection s;
    s.vertex_size = 16;
    s.attrs[9] = {1, 3, 4, 0, 0, 0, 0, 0};
    s.attrs[11] = {1, 1, 5, 12, 0, 0, 0, 0};
    s.tev_stage_count = 1;
    s.tev_stages[0].color_in = {15, 15, 15, 10};
    s.tev_stages[0].alpha_in = {7, 7, 7, 5};
    s.tev_stages[0].channel = 4;
    // Channel 0 drives the colour half and channel 2 the alpha half of the same output, so both
    // have to take their material from the vertex.
    s.channels[0].mat_src = 1;
    s.channels[2].mat_src = 1;
    return s;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ShaderGenFetch, AttributeExpressionsByTypeAndCount) {
    struct Case {
        const char* name;
        gx::VertexAttrDesc attr;
        uint32_t index;
        const char* expected;
    };
    // A descriptor lists how the attribute is sent (1 direct, 2 by 8-bit index, 3 by 16-bit
    // index), component count, component type, offset in the vertex, array stride, fraction bits,
    // little-endian flag and the flag for separate NBT indices. Array starts are packed four to a
    // vector, counted from attribute 9: attribute 18 is entry 9, and 9 = 2 * 4 + 1 gives
    // array_start2.y.
    const Case cases[] = {
        {"s16 pair with 8 fraction bits", {1, 2, 3, 4, 0, 8, 0, 0}, 13,
         "vec2f(fetch_s16_1(&vbuf, imm.vtx_start + vidx * 16u + 4u + 0u, 8u, false), "
         "fetch_s16_1(&vbuf, imm.vtx_start + vidx * 16u + 4u + 2u, 8u, false))"},
        {"u16 position as three single loads", {1, 3, 2, 0, 0, 0, 0, 0}, 9,
         "vec3f(fetch_u16_1(&vbuf, imm.vtx_start + vidx * 16u + 0u + 0u, 0u, false), "
         "fetch_u16_1(&vbuf, imm.vtx_start + vidx * 16u + 0u + 2u, 0u, false), "
         "fetch_u16_1(&vbuf, imm.vtx_start + vidx * 16u + 0u + 4u, 0u, false))"},
        {"two-component position gets z 0", {1, 2, 4, 0, 0, 0, 0, 0}, 9,
         "vec3f(fetch_f32_2(&vbuf, imm.vtx_start + vidx * 16u + 0u, false), 0.0)"},
        {"one-component coordinate gets t 0", {1, 1, 0, 3, 0, 5, 0, 0}, 14,
         "vec2f(fetch_u8_1(&vbuf, imm.vtx_start + vidx * 16u + 3u, 5, false), 0.0)"},
        {"8-bit index into a little-endian array", {2, 3, 1, 6, 12, 6, 1, 0}, 10,
         "fetch_s8_3(&abuf, imm.array_start0.y + raw_fetch_u8_1(&vbuf, imm.vtx_start + vidx * 16u + 6u) * 12u + "
         "0u, 6, true)"},
        {"16-bit index read big-endian", {3, 1, 5, 2, 4, 0, 0, 0}, 12,
         "fetch_rgba8(&abuf, imm.array_start0.w + raw_fetch_u16_1(&vbuf, imm.vtx_start + vidx * 16u + 2u, false) * "
         "4u + 0u, false)"},
        {"coordinate 5 lies in the second array word", {2, 2, 4, 1, 8, 0, 0, 0}, 18,
         "fetch_f32_2(&abuf, imm.array_start2.y + raw_fetch_u8_1(&vbuf, imm.vtx_start + vidx * 16u + 1u) * 8u + "
         "0u, false)"},
        {"matrix index holds a row", {1, 1, 0, 0, 0, 0, 0, 0}, 0,
         "(raw_fetch_u8_1(&vbuf, imm.vtx_start + vidx * 16u + 0u) / 3u)"},
        {"packed normalised bytes", {1, 3, 5, 0, 0, 0, 0, 0}, 9,
         "unpack4x8unorm(load_u32_raw(&vbuf, imm.vtx_start + vidx * 16u + 0u))"},
    };
    // The whole expression is compared, spacing and literal suffixes included, so a change in the
    // generator's formatting has to be repeated in the table. A fresh section per row leaves every
    // other attribute unsent.
    for (const Case& c : cases) {
        ShaderSection s;
        s.vertex_size = 16;
        s.attrs[c.index] = c.attr;
        EXPECT_EQ(gx::attr_load(s, c.index, "vidx"), c.expected) << c.name;
    }
}

// A default-constructed section sends nothing, so each load falls back to a constant or, for the
// matrix index, to the draw's current matrix. Attribute 9 has no such fallback; the death test
// below shows it ending the process.
TEST(ShaderGenFetch, AttributesNotSentHaveDefaults) {
    ShaderSection s;
    EXPECT_EQ(gx::attr_load(s, 11, "vidx"), "vec4f(0.0, 0.0, 0.0, 0.0)");
    EXPECT_EQ(gx::attr_load(s, 10, "vidx"), "vec3f(1.0, 0.0, 0.0)");
    EXPECT_EQ(gx::attr_load(s, 0, "vidx"), "imm.current_pnmtx");
}

// One NBT attribute holds three vectors, and the slice number picks one by its distance from the
// start. Slice 2 of direct s16 data at offset 4 begins at 4 + 2 * 3 * 2 = 16.
TEST(ShaderGenFetch, NbtSlicesFollowTheNormal) {
    ShaderSection s;
    s.vertex_size = 40;
    s.attrs[10] = {1, 9, 3, 4, 0, 14, 0, 0};  // direct s16 NBT at offset 4
    EXPECT_EQ(gx::attr_load_nbt_slice(s, 2, "vidx"),
              "vec3f(fetch_s16_1(&vbuf, imm.vtx_start + vidx * 40u + 16u + 0u, 14u, false), "
              "fetch_s16_1(&vbuf, imm.vtx_start + vidx * 40u + 16u + 2u, 14u, false), "
              "fetch_s16_1(&vbuf, imm.vtx_start + vidx * 40u + 16u + 4u, 14u, false))");
    s.attrs[10] = {3, 9, 4, 4, 36, 0, 0, 1};  // NBT3: the binormal's own 16-bit index follows the normal's
    // With separate indices the slice number moves two addresses: the index is read at 4 + 1 * 2 =
    // 6 in the vertex, and the vector lies 1 * 3 * 4 = 12 bytes into its 36-byte array entry.
    EXPECT_EQ(gx::attr_load_nbt_slice(s, 1, "vidx"),
              "fetch_f32_3(&abuf, imm.array_start0.y + raw_fetch_u16_1(&vbuf, imm.vtx_start + vidx * 40u + 6u, false) "
              "* 36u + 12u, false)");
}

// The threadsafe style runs the test again in a new process for each death check, so the setup
// above a check must be repeatable. The expected messages are regular expressions, hence the
// escaped parentheses.
TEST(ShaderGenFetchDeathTest, UnsupportedAttributesEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShaderSection s;
    // A count of 3 is a normal alone, so there is no tangent for slice 2 to read.
    s.attrs[10] = {1, 3, 4, 0, 0, 0, 0, 0};
    EXPECT_DEATH(gx::attr_load_nbt_slice(s, 2, "vidx"),
                 "attr_load_nbt_slice: GX_TG_BINRM/TANGENT requires GX_NRM_NBT or GX_NRM_NBT3");
    // The section has only attribute 10 set so far, which leaves attribute 9 unsent. The next
    // check depends on it being set with a bad component type, so the order matters.
    EXPECT_DEATH(gx::attr_load(s, 9, "vidx"), "unmapped vtx attr 9");
    s.attrs[9] = {1, 3, 6, 0, 0, 0, 0, 0};
    EXPECT_DEATH(gx::attr_load(s, 9, "vidx"), "fetch_attr: Unimplemented GXCompType\\(6\\)");
    s.attrs[11] = {1, 1, 6, 0, 0, 0, 0, 0};
    EXPECT_DEATH(gx::attr_load(s, 11, "vidx"), "fetch_color_attr: Unimplemented GXCompType\\(6\\)");
    s.attrs[22] = {1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_DEATH(gx::attr_load(s, 22, "vidx"), "attr_load: Unimplemented GX_NRM_MTX_ARRAY");
    // A texture coordinate generated from a vertex coordinate that is not sent.
    ShaderSection t = plain_section();
    // The stage has to sample through coordinate 0, because a generator that no stage uses leaves
    // no text and its bad source would go unnoticed. Source 4 is attribute 13, so source 6 asks
    // for attribute 13 + 2 = 15.
    t.tev_stages[0].color_in = {15, 15, 15, 8};
    t.tev_stages[0].tex_coord = 0;
    t.tev_stages[0].tex_map = 0;
    t.tex_gens[0] = {1, 6, 60, 125, 0, 0, {}};
    EXPECT_DEATH(gx::generate_wgsl(t, 0, -1), "unmapped vtx attr 15");
    t.tex_gens[0].src = 12;
    EXPECT_DEATH(gx::generate_wgsl(t, 0, -1), "unhandled tcg src 12");
}

// Calls the input functions directly with hand-made stages. The stage number passed in only names
// the sampled variable (sampled3), while the swap tables and the count of indirect stages come
// from the section. The same stage object is edited step by step, so each expectation builds on
// the settings above it.
TEST(ShaderGenTev, InputsReadTheirSwapTablesAndChannels) {
    ShaderSection s;
    // Entries are the source components for r, g, b and a: 1 is green and 3 is alpha, so a colour
    // read through this table becomes .ggg and its alpha stays .a.
    s.tev_swap_table[1] = {1, 1, 1, 3};
    TevStage st;
    st.tex_map = 2;
    st.tex_swap = 1;
    EXPECT_EQ(gx::tev_color_arg(8, 3, s, st), "sampled3.ggg");
    EXPECT_EQ(gx::tev_color_arg(9, 3, s, st), "vec3f(sampled3.a)");
    // 255 means the stage has no texture map; texture inputs then read as one, not as zero.
    st.tex_map = 255;
    EXPECT_EQ(gx::tev_color_arg(8, 3, s, st), "vec3f(1.0)");
    EXPECT_EQ(gx::tev_alpha_arg(4, 3, s, st), "1.0");
    // The stage still has its default channel, which names no rasterised colour, so the input is
    // zero.
    EXPECT_EQ(gx::tev_color_arg(10, 3, s, st), "vec3f(0.0)");
    st.channel = 5;
    st.ras_swap = 1;
    EXPECT_EQ(gx::tev_color_arg(10, 0, s, st), "rast1.ggg");
    EXPECT_EQ(gx::tev_alpha_arg(5, 0, s, st), "rast1.a");
    // From 16 up, a selector is a single component: 29 - 16 = 13, which is component 13 / 4 = 3
    // (a) of constant 13 % 4 = 1. In the same way 19 gives component 0 (r) of constant 3.
    st.kcolor_sel = 29;
    st.kalpha_sel = 19;
    EXPECT_EQ(gx::tev_color_arg(14, 0, s, st), "vec3f(ubuf.kcolor1.a)");
    EXPECT_EQ(gx::tev_alpha_arg(6, 0, s, st), "ubuf.kcolor3.r");
    // Low selectors are fixed fractions counted down from one: 5 gives (8 - 5) / 8 = 3/8.
    st.kcolor_sel = 5;
    EXPECT_EQ(gx::tev_color_arg(14, 0, s, st), "vec3f(3.0/8.0)");
    // Bump alpha from indirect stage 0's s component, 8-bit format.
    st.channel = 7;
    // The default indirect format keeps the top five bits of the byte, which is the 0xF8 mask.
    st.ind_stage = 0;
    st.ind_alpha = 1;
    EXPECT_EQ(gx::tev_alpha_arg(5, 0, s, st), "0.0");  // no indirect stage enabled
    s.ind_stage_count = 1;
    EXPECT_EQ(gx::tev_alpha_arg(5, 0, s, st), "(f32(u32(t_IndTexCoord0.x) & 0xF8u) / 255.0)");
    // Channel 8 is the normalised form. The largest masked value, 248, gives 248/255, and the
    // factor 255/248 brings that back to exactly one.
    st.channel = 8;
    EXPECT_EQ(gx::tev_color_arg(11, 0, s, st), "vec3f(((f32(u32(t_IndTexCoord0.x) & 0xF8u) / 255.0) * (255.0 / 248.0)))");
}

// First checks single operation expressions, then a two-stage module where the clamp setting of
// one stage decides how the next one reads its register.
TEST(ShaderGenTev, OperationsAndWrapping) {
    // Subtraction negates the blend only, not D; the bias is added next and the scale is applied
    // to the whole sum. Bias and scale arrive as ready text.
    EXPECT_EQ(gx::tev_op_expr(1, " - 0.5", " * 2.0", "A", "B", "C", "D", "vec3(0)", false),
              "((-mix(A, B, C) + D) - 0.5) * 2.0");
    // Operation 11 compares red and green as one 16-bit number with green as the high byte: r =
    // 0x34 and g = 0x12 give 0x1234. Rounding removes the error of scaling a byte to 0..1 and
    // back, without which equal values could compare as different.
    EXPECT_EQ(gx::tev_op_expr(11, "", "", "A", "B", "C", "D", "vec3(0)", false),
              "select(vec3(0), C, round(dot(A.rg * 255.0, vec2(1.0, 256.0))) == round(dot(B.rg * 255.0, vec2(1.0, "
              "256.0)))) + D");
    // The alpha half compares its scalar inputs as bytes.
    EXPECT_EQ(gx::tev_op_expr(12, "", "", "a", "b", "c", "d", "0.0", true),
              "select(0.0, c, round(a * 255.0) > round(b * 255.0)) + d");

    // Stage 0 writes reg1 unclamped; stage 1 reads it as b (wrapped) and d (whole).
    ShaderSection s = plain_section();
    // Output register 0 is prev, so 2 is tevreg1 and 3 is tevreg2. The copy on stage 1 is taken
    // after stage 0 is edited and then given its own inputs, clamp and target.
    s.tev_stage_count = 2;
    s.tev_stages[0].color_op.out_reg = 2;
    s.tev_stages[0].color_op.clamp = 0;
    s.tev_stages[1] = s.tev_stages[0];
    // Input 4 is the colour of tevreg1, 12 is one and 15 is zero. The register is used both as b
    // and as d to show that only the a, b and c inputs are wrapped, while d keeps its full range.
    s.tev_stages[1].color_in = {15, 4, 12, 4};
    s.tev_stages[1].color_op.clamp = 1;
    s.tev_stages[1].color_op.out_reg = 3;
    const std::string text = gx::generate_wgsl(s, 0, -1);
    EXPECT_TRUE(contains(text, "tevreg2 = vec4f(clamp(((mix(vec3f(vec3f(0.0)), tev_overflow_vec3f(tevreg1.rgb), "
                               "vec3f(vec3f(1.0))) + tevreg1.rgb)), vec3f(0.0), vec3f(1.0)), tevreg2.a);"))
        << text;
    // The last stage wrote its colour to tevreg2, clamped: it is copied into
    // prev and nothing is wrapped at the end.
    EXPECT_TRUE(contains(text, "prev = vec4f(tevreg2.rgb, prev.a);"));
    // The alpha half keeps its default clamp and the last colour is clamped as well, so neither
    // the four-component nor the colour-only wrap may appear.
    EXPECT_FALSE(contains(text, "tev_overflow_vec4f(prev)"));
    EXPECT_FALSE(contains(text, "tev_overflow_vec3f(prev.rgb)"));
    // Stage 0 writes tevreg1 before stage 1 reads it, so the declaration needs no starting value.
    EXPECT_TRUE(contains(text, "var tevreg1: vec4f;"));
    // An alpha output to prev before any stage wrote it loads prev from the block.
    EXPECT_TRUE(contains(text, "var prev = ubuf.tevprev;"));
}

// A register read before any stage writes it comes from the uniform block, where no clamp has
// bounded it, so the generator has to treat it like an unclamped result. It then appears in three
// places: as a block member, as the variable's starting value and inside the wrap.
TEST(ShaderGenTev, UnclampedFinalValuesWrapAndLoadedRegistersCountAsUnclamped) {
    ShaderSection s = plain_section();
    s.tev_stages[0].color_in = {2, 15, 15, 15};  // reads reg0 loaded from the block
    // With both halves unclamped the end of the shader wraps all four components at once; with
    // only the colour unclamped it would wrap prev.rgb.
    s.tev_stages[0].color_op.clamp = 0;
    s.tev_stages[0].alpha_op.clamp = 0;
    const std::string text = gx::generate_wgsl(s, 0, -1);
    EXPECT_TRUE(contains(text, "tev_overflow_vec3f(tevreg0.rgb)"));
    EXPECT_TRUE(contains(text, "var tevreg0 = ubuf.tevreg0;"));
    EXPECT_TRUE(contains(text, "tevreg0: vec4f,"));
    EXPECT_TRUE(contains(text, "prev = tev_overflow_vec4f(prev);"));
}

// Each row breaks one value of an otherwise valid stage, and the message must name that value. The
// lambdas capture nothing, which lets them convert to the plain function pointer in the table.
TEST(ShaderGenTevDeathTest, InvalidStageValuesEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*edit)(TevStage&);
        const char* message;
    };
    // The two konst rows also point an input at the constant (14 for colour, 6 for alpha), since
    // the selector is looked up when an input reads it.
    const Case cases[] = {
        {"colour input", [](TevStage& st) { st.color_in.a = 16; }, "invalid color arg 16"},
        {"alpha input", [](TevStage& st) { st.alpha_in.b = 8; }, "invalid alpha arg 8"},
        {"konst colour", [](TevStage& st) { st.color_in.a = 14; st.kcolor_sel = 9; }, "invalid kcSel 9"},
        {"konst alpha", [](TevStage& st) { st.alpha_in.a = 6; st.kalpha_sel = 13; }, "invalid kaSel 13"},
        {"bias on a compare", [](TevStage& st) { st.color_op = {8, 3, 0, 0, 1, {}}; }, "invalid tev bias 3"},
        {"scale", [](TevStage& st) { st.alpha_op.scale = 4; }, "invalid tev scale 4"},
        {"operation", [](TevStage& st) { st.color_op.op = 5; }, "unimplemented tev op 5"},
        {"channel", [](TevStage& st) { st.channel = 9; }, "unimplemented color channel GXChannelID\\(9\\)"},
    };
    for (const Case& c : cases) {
        ShaderSection s = plain_section();
        c.edit(s.tev_stages[0]);
        EXPECT_DEATH(gx::generate_wgsl(s, 0, -1), c.message) << c.name;
    }
}

// Each half of the test may reduce to true or false before the two are combined, so the emitted
// condition keeps only what depends on the fragment's alpha.
TEST(ShaderGenAlphaTest, ComparisonsFoldToTheirConstants) {
    struct Case {
        const char* name;
        gx::AlphaCompareDesc compare;
        const char* expected;  // the fs body's alpha test, "" when none
    };
    // A row gives the first comparison and its reference, the joining operation (0 and, 1 or, 2
    // xor, 3 xnor), then the second comparison and its reference. A byte is never above 255 or
    // below 0, so those halves fold to false: "less 0 or not equal 9" leaves the second half
    // alone. Xor with true is a negation, which together with the outer one gives the double "!!".
    const Case cases[] = {
        {"greater than 255 and always: every fragment discarded", {4, 255, 0, 7, 0}, "// Alpha compare\n    discard;"},
        {"greater or equal 0 or never: always passes", {6, 0, 1, 0, 0}, ""},
        {"greater 10 xnor less 200", {4, 10, 3, 1, 200},
         "if (!((alphaCompare > 10u) == (alphaCompare < 200u))) { discard; }"},
        {"always and less 128", {7, 0, 0, 1, 128}, "if (!(alphaCompare < 128u)) { discard; }"},
        {"equal xor always", {2, 3, 2, 7, 0}, "if (!!(alphaCompare == 3u)) { discard; }"},
        {"less 0 or not equal 9", {1, 0, 1, 5, 9}, "if (!(alphaCompare != 9u)) { discard; }"},
    };
    for (const Case& c : cases) {
        ShaderSection s = plain_section();
        s.alpha_compare = c.compare;
        const std::string text = gx::generate_wgsl(s, 0, -1);
        // An empty expectation means that not even the section's heading comment is written.
        if (c.expected[0] == 0) {
            EXPECT_FALSE(contains(text, "Alpha compare")) << c.name;
        } else {
            EXPECT_TRUE(contains(text, c.expected)) << c.name << "\n" << text;
        }
    }
}

// Checks the fog text and its place in the shader: base, then the clamped factor, then the curve,
// then the mix into prev.
TEST(ShaderGenFog, EachTypeGetsItsBaseAndCurveBeforeTheFinalWrap) {
    // Adding 8 to a type switches from the perspective to the orthographic base and keeps the
    // curve: 4 and 12 share one curve, as do 7 and 15. Types 2 and 10 are linear.
    const struct {
        uint8_t type;
        const char* base;
        const char* curve;
    } cases[] = {
        {2, "var fogBase = ubuf.fog.a / (ubuf.fog.b - (1.0 - in.pos.z));", "var fogZ = fogF;"},
        {4, "// Perspective fog", "var fogZ = 1.0 - exp2(-8.0 * fogF);"},
        {5, "// Perspective fog", "var fogZ = 1.0 - exp2(-8.0 * fogF * fogF);"},
        {6, "// Perspective fog", "var fogZ = exp2(-8.0 * (1.0 - fogF));"},
        {7, "// Perspective fog", "fogF = 1.0 - fogF;\n    var fogZ = exp2(-8.0 * fogF * fogF);"},
        {10, "var fogBase = ubuf.fog.a * (1.0 - in.pos.z);", "var fogZ = fogF;"},
        {12, "// Orthographic fog", "var fogZ = 1.0 - exp2(-8.0 * fogF);"},
        {13, "// Orthographic fog", "var fogZ = 1.0 - exp2(-8.0 * fogF * fogF);"},
        {14, "// Orthographic fog", "var fogZ = exp2(-8.0 * (1.0 - fogF));"},
        {15, "// Orthographic fog", "fogF = 1.0 - fogF;\n    var fogZ = exp2(-8.0 * fogF * fogF);"},
    };
    for (const auto& c : cases) {
        ShaderSection s = plain_section();
        s.fog_type = c.type;
        s.tev_stages[0].color_op.clamp = 0;  // leaves the final wrap in the text
        const std::string text = gx::generate_wgsl(s, 0, -1);
        EXPECT_TRUE(contains(text, c.base)) << int{c.type};
        EXPECT_TRUE(contains(text, c.curve)) << int{c.type} << "\n" << text;
        EXPECT_TRUE(contains(text, "struct Fog {")) << int{c.type};
        EXPECT_FALSE(contains(text, "fogBase *=")) << int{c.type};
        const size_t mix = text.find("prev = vec4f(mix(prev.rgb, ubuf.fog.color.rgb, clamp(fogZ, 0.0, 1.0)), prev.a);");
        // This has to stop the test, because npos is the largest size_t and the position check
        // that follows would pass against it.
        ASSERT_NE(mix, std::string::npos) << int{c.type};
        EXPECT_LT(text.find("var fogF = clamp(fogBase - ubuf.fog.c, 0.0, 1.0);"), mix);
        EXPECT_LT(mix, text.find("tev_overflow_vec3f(prev.rgb)")) << int{c.type};
    }
    ShaderSection ranged = plain_section();
    ranged.fog_type = 2;
    // Range adjustment scales the base by a factor stored per pixel column. The table is held as
    // raw float bits in the array buffer, so a fragment at x = 100.5 reads entry 100 after
    // fog_range_base.
    ranged.draw_flags |= gx::kFogRangeAdjust;
    EXPECT_TRUE(contains(gx::generate_wgsl(ranged, 0, -1),
                         "fogBase *= bitcast<f32>(abuf[imm.fog_range_base + u32(in.pos.x)]);"));
}

// The values lie just past the accepted ranges: comparisons end at 7 and joining operations at 3.
// Fog type 3 falls in a gap of the table above.
TEST(ShaderGenAlphaTestDeathTest, InvalidValuesEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShaderSection s = plain_section();
    s.alpha_compare = {8, 0, 0, 7, 0};
    EXPECT_DEATH(gx::generate_wgsl(s, 0, -1), "invalid alpha comp 8");
    s.alpha_compare = {4, 3, 4, 1, 9};
    EXPECT_DEATH(gx::generate_wgsl(s, 0, -1), "invalid alpha compare op 4");
    // Starts again from a valid section; otherwise the bad joining operation could end the process
    // before the fog type is looked at.
    s = plain_section();
    s.fog_type = 3;
    EXPECT_DEATH(gx::generate_wgsl(s, 0, -1), "invalid fog type 3");
}

// Covers what surrounds the stages: the output variants, the module label and the search for the
// normal target.
TEST(ShaderGenFrame, VariantsOutputsAndLabels) {
    const ShaderSection s = plain_section();
    const std::string dual = gx::generate_wgsl(s, 2, -1);
    // rfind with position 0 is a starts-with check. WGSL requires enable directives ahead of all
    // declarations, so finding the text somewhere in the module would not be enough.
    EXPECT_EQ(dual.rfind("enable dual_source_blending;", 0), 0u);
    EXPECT_TRUE(contains(dual, "return FragmentOutput(vec4f(prev.rgb, 1.0), prev);"));

    // Variant 1: the alpha test uses the computed alpha, the output alpha is 1.
    ShaderSection tested = s;
    tested.alpha_compare = {4, 10, 0, 7, 0};
    const std::string one = gx::generate_wgsl(tested, 1, -1);
    // If alpha were replaced first, the test "greater than 10" would see 1.0 for every fragment
    // and discard nothing.
    EXPECT_LT(one.find("discard"), one.find("prev.a = 1.0;"));

    // Byte 3 is not read: same text, another label.
    ShaderSection other = s;
    other.zero = 1;
    EXPECT_EQ(gx::generate_wgsl(other, 0, -1), gx::generate_wgsl(s, 0, -1));
    // The label takes the normal location before the variant, the reverse of generate_wgsl, so the
    // -1 stands in a different place in the two calls.
    EXPECT_NE(gx::shader_module_label(other, -1, 0), gx::shader_module_label(s, -1, 0));
    EXPECT_NE(gx::generate_wgsl(s, 0, 0), gx::generate_wgsl(s, 0, -1));
    EXPECT_NE(gx::shader_module_label(s, 0, 0), gx::shader_module_label(s, -1, 0));
    EXPECT_EQ(gx::shader_module_label(s, -1, 0).rfind("GX Shader ", 0), 0u);

    platform::gfx::RenderTargetLayout layout;
    layout.color_count = 3;
    layout.colors[0].kind = 0;
    layout.colors[1].kind = 1;
    layout.colors[2].kind = 1;
    // Two targets have kind 1 and the later one is returned. With no target of that kind the
    // result is -1, the value generate_wgsl takes as "no normal output".
    EXPECT_EQ(gx::normal_location_of(layout), 2);
    layout.colors[1].kind = layout.colors[2].kind = 0;
    EXPECT_EQ(gx::normal_location_of(layout), -1);
}

// When a normal target exists the shader must write it even if the vertices carry no normal, so a
// constant is used in that case.
TEST(ShaderGenFrame, NormalOutputWithAndWithoutANormal) {
    ShaderSection s = plain_section();
    s.fog_type = 2;
    const std::string without = gx::generate_wgsl(s, 0, 1);
    EXPECT_TRUE(contains(without, "out.normal = vec4f(0.5, 0.5, 0.5, 0.0);"));
    // Three floats placed after the 16 bytes of the plain vertex, which makes the stride 16 + 12 =
    // 28.
    s.attrs[10] = {1, 3, 4, 16, 0, 0, 0, 0};
    s.vertex_size = 28;
    const std::string with = gx::generate_wgsl(s, 0, 1);
    // Vertex outputs and fragment outputs are numbered separately. The normal takes vertex output
    // 0 and moves the colour to 1, while location 1 for the fragment's normal is the value passed
    // to generate_wgsl.
    EXPECT_TRUE(contains(with, "@location(0) mv_nrm: vec3f,"));
    EXPECT_TRUE(contains(with, "@location(1) cc0: vec4f,"));
    EXPECT_TRUE(contains(with, "@location(1) normal: vec4f,"));
    // Fog changes prev only; the normal comes from the vertex stage.
    EXPECT_LT(with.find("prev = vec4f(mix(prev.rgb, ubuf.fog.color.rgb"), with.find("out.color = prev;"));
}

TEST(ShaderGenLighting, LightingOffAndOn) {
    ShaderSection s = plain_section();
    // The channels still take their material from the vertex, so without a colour attribute they
    // show its zero default.
    s.attrs[11] = {};
    s.vertex_size = 12;
    EXPECT_TRUE(contains(gx::generate_wgsl(s, 0, -1), "out.cc0 = vec4f(0.0, 0.0, 0.0, 0.0);"));

    // Puts channel 0 on register material and ambient with lighting enabled. Channel 2 stays unlit
    // with a vertex material, so the alpha line below replaces the lit alpha with the default of
    // the missing colour.
    s.channels[0] = {0, 0, 2, 1, 1, {}};
    const std::string text = gx::generate_wgsl(s, 0, -1);
    EXPECT_TRUE(contains(text, "var lighting = ubuf.cc0_amb;"));
    // Each light has one bit in the mask: 0b101 runs lights 0 and 2 and skips the rest.
    EXPECT_TRUE(contains(text, "if ((ubuf.lightState0 & (1u << i)) == 0u) { continue; }"));
    // The distance terms form k0 + k1 * d + k2 * d * d; with (1, 0, 0.25) and a distance of 2 the
    // result is 1 + 0 + 1 = 2.
    EXPECT_TRUE(contains(text, "var dist_attn = dot(light.dist_att, vec3f(1.0, dist, dist2));"));
    EXPECT_TRUE(contains(text, "var diff = max(0.0, dot(ldir, mv_nrm));"));
    EXPECT_TRUE(contains(text, "out.cc0 = (ubuf.cc0_mat * clamp(lighting, vec4f(0.0), vec4f(1.0)));"));
    EXPECT_TRUE(contains(text, "out.cc0.a = vec4f(0.0, 0.0, 0.0, 0.0).a;"));
    EXPECT_TRUE(contains(text, "lights: array<Light, 8>,"));
}

TEST(ShaderGenTexCoords, GeneratorsMatricesAndOffsets) {
    ShaderSection s = plain_section();
    s.attrs[13] = {1, 2, 4, 16, 0, 0, 0, 0};
    s.attrs[1] = {1, 1, 0, 24, 0, 0, 0, 0};
    // The coordinate takes 8 bytes from offset 16 and the matrix index one byte at 24, so the
    // stride is 25 and not a multiple of four.
    s.vertex_size = 25;
    s.tev_stages[0].color_in = {15, 15, 15, 8};
    s.tev_stages[0].tex_coord = 0;
    s.tev_stages[0].tex_map = 0;
    s.tex_gens[0] = {1, 4, 36, 125, 0, 0, {}};
    s.tex_gens[1] = {1, 4, 60, 125, 0, 0, {}};  // not used by any stage
    // Selects the line path, where one instance is one segment: instance 3 starts at vertex 3 * 2
    // = 6.
    s.draw_flags = 1;
    const std::string text = gx::generate_wgsl(s, 0, -1);
    // The matrix index attribute wins over the generator's matrix.
    EXPECT_TRUE(contains(text, "var tc0_tmp = tc0 * ubuf.postex_mtx[in_texmtxidx0 / 3u];"));
    EXPECT_TRUE(contains(text, "tc0_tmp.z = 1.0f;"));
    // The offset is applied when the coordinate's own mask bit is set and the corner number is
    // odd, so the two sides of the widened line get different coordinates.
    EXPECT_TRUE(contains(text, "if ((ubuf.line_texcoord_mask & (1u << 0)) != 0u && (vidx & 1u) != 0u) {"));
    EXPECT_FALSE(contains(text, "tex1_uv"));
    EXPECT_TRUE(contains(text, "@location(1) tex0_uv: vec2f,"));
    EXPECT_TRUE(contains(text, "let vidx_a = iidx * 2u;"));
    EXPECT_TRUE(contains(text, "@builtin(instance_index) iidx: u32"));
}

// The binormal and the tangent are loaded only for the coordinates in use that read them.
TEST(ShaderGenTexCoords, BinormalAndTangentFollowTheSourcesAndBumpsInUse) {
    const struct {
        uint32_t type, src;
        bool binormal, tangent;
    } cases[] = {
        {1, 2, true, false},   // from the binormal
        {1, 3, false, true},   // from the tangent
        {1, 1, false, false},  // from the normal
        {2, 0, true, true},    // a bump with light 0 offsets coordinate 0
    };
    for (const auto& c : cases) {
        ShaderSection s = plain_section();
        s.attrs[10] = {1, 9, 3, 16, 0, 14, 0, 0};  // direct s16 NBT after the position
        s.vertex_size = 40;
        s.tev_stages[0].color_in = {15, 15, 15, 8};
        // The stage uses coordinate 1, the generator under test; generator 0 is there as the base
        // that the bump row offsets.
        s.tev_stages[0].tex_coord = 1;
        s.tev_stages[0].tex_map = 0;
        s.tex_gens[0] = {1, 0, 60, 125, 0, 0, {}};
        s.tex_gens[1] = {c.type, c.src, 60, 125, 0, 0, {}};
        const std::string text = gx::generate_wgsl(s, 0, -1);
        EXPECT_EQ(contains(text, "let in_binrm = "), c.binormal) << c.type << " " << c.src;
        EXPECT_EQ(contains(text, "let in_tangent = "), c.tangent) << c.type << " " << c.src;
    }
    // A coordinate no stage uses loads neither.
    ShaderSection unused = plain_section();
    // The unused generator is a bump, the kind that would need both vectors, so their absence
    // shows that use by a stage decides and not the generator's type.
    unused.attrs[10] = {1, 9, 3, 16, 0, 14, 0, 0};
    unused.vertex_size = 40;
    unused.tex_gens[1] = {2, 0, 60, 125, 0, 0, {}};
    const std::string text = gx::generate_wgsl(unused, 0, -1);
    EXPECT_FALSE(contains(text, "in_binrm"));
    EXPECT_FALSE(contains(text, "in_tangent"));
}

// A stage may name a coordinate no generator was set for (game data can); it reads 0.
TEST(ShaderGenTexCoords, ACoordinateWithoutAGeneratorReadsZero) {
    ShaderSection s = plain_section();
    s.tev_stages[0].color_in = {15, 15, 15, 8};
    s.tev_stages[0].tex_coord = 0;
    s.tev_stages[0].tex_map = 0;
    std::string why;
    // Generating from a section that is not usable can end the process, so the test stops here
    // with the reason instead.
    ASSERT_TRUE(gx::shader_section_usable(s, &why)) << why;
    EXPECT_TRUE(contains(gx::generate_wgsl(s, 0, -1), "var tc0 = vec4f(0.0, 0.0, 1.0, 1.0);"));
    // A source the generator does not know is refused, not fatal, while a stored configuration is checked.
    s.tex_gens[0].src = 12;
    EXPECT_FALSE(gx::shader_section_usable(s, &why));
    // The same text ends the process when generate_wgsl meets this source in the death test above;
    // here it comes back through the string.
    EXPECT_EQ(why, "unhandled tcg src 12");
}

// A stored configuration whose stage names a colour channel the generator does not
// know (a cache file is outside input) is refused with its reason, whether the stage
// reads the channel's colour or its alpha.
TEST(ShaderGenChannels, AnUnknownChannelIsRefusedWhileAStoredConfigurationIsChecked) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "alpha" : "colour");
        ShaderSection s = plain_section();
        if (alpha) s.tev_stages[0].alpha_in = {7, 7, 7, 5};
        else s.tev_stages[0].color_in = {15, 15, 15, 10};
        s.tev_stages[0].channel = 15;
        std::string why;
        EXPECT_FALSE(gx::shader_section_usable(s, &why));
        // This is a plain string comparison, so the parentheses are not escaped as they are in the
        // death tests.
        EXPECT_EQ(why, "unimplemented color channel GXChannelID(15)");
    }
}

// Follows an indirect lookup through two stages: the first offsets its coordinate by matrix, and
// the second applies only a wrap.
TEST(ShaderGenIndirect, WrapsOffsetsAndAccumulation) {
    // Wrap 3 keeps the remainder of 64 texels, so 70 becomes 6; wrap 6 drops the coordinate
    // altogether.
    EXPECT_EQ(gx::ind_wrap(3, "x"), "(x % 64.0)");
    EXPECT_EQ(gx::ind_wrap(6, "x"), "0.0");
    ShaderSection s = plain_section();
    s.attrs[13] = {1, 2, 4, 16, 0, 0, 0, 0};
    s.vertex_size = 24;
    s.tex_gens[0] = {1, 4, 60, 125, 0, 0, {}};
    s.ind_stage_count = 1;
    // The indirect stage looks up map 1 with coordinate 0. No ordinary stage names map 1, so its
    // declaration checked below is there for this lookup alone.
    s.ind_stages[0] = {0, 1, 0, 0};
    s.tev_stage_count = 2;
    TevStage& a = s.tev_stages[0];
    a.color_in = {15, 15, 15, 8};
    a.tex_coord = 0;
    a.tex_map = 0;
    a.ind_stage = 0;
    a.ind_matrix = 1;
    a.ind_bias = 7;
    // Copied once stage 0 is complete, so stage 1 inherits the texture and bias settings; clearing
    // the matrix then leaves it with no offset of its own.
    s.tev_stages[1] = a;
    s.tev_stages[1].ind_matrix = 0;
    s.tev_stages[1].ind_wrap_s = 6;
    const std::string text = gx::generate_wgsl(s, 0, -1);
    // Bias 7 sets all three component bits, and each gets -128, which centres an 8-bit value
    // around zero.
    EXPECT_TRUE(contains(text, "ind0_coord = ind0_coord + vec3f(1.0, 1.0, 1.0) * -128.0;"));
    // The matrix is stored by columns, two values each, so its first row is c0.x, c0.z and c1.x.
    // The sum is in texels, which is why the next line divides by the texture size before
    // sampling.
    EXPECT_TRUE(contains(text, "t_TexCoord = ind0_texel + (vec2f(dot(vec3f(ind0_c0.xz, ind0_c1.x), ind0_coord)"));
    EXPECT_TRUE(contains(text, "var ind0_uv = t_TexCoord / ubuf.tex0_size_bias.xy;"));
    // Wrap 6 on a normalised coordinate samples at s = 0.
    EXPECT_TRUE(contains(text, "t_TexCoord = vec2f(0.0, tex0_uv.y);"));
    // The coordinate was never turned into texels, so it must not be divided by the size here.
    EXPECT_TRUE(contains(text, "var ind1_uv = t_TexCoord;"));
    EXPECT_TRUE(contains(text, "var sampled1 = textureSampleBias(tex0, tex0_samp, ind1_uv, ubuf.tex0_size_bias.z);"));
    EXPECT_TRUE(contains(text, "@group(2) @binding(2) var tex1: texture_2d<f32>;"));

    // Without an indirect stage in use, a stage that only wraps samples unwrapped.
    s.tev_stage_count = 1;
    // The former stage 1 becomes the only stage. It has a wrap but no matrix, so the interpolated
    // coordinate reaches the sampler directly.
    s.tev_stages[0] = s.tev_stages[1];
    const std::string wrap_only = gx::generate_wgsl(s, 0, -1);
    EXPECT_TRUE(contains(wrap_only, "var sampled0 = textureSampleBias(tex0, tex0_samp, tex0_uv, ubuf.tex0_size_bias.z);"));
}

TEST(ShaderGenIndirectDeathTest, InvalidIndirectValuesEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(gx::ind_wrap(7, "x"), "unhandled indirect wrap 7");
    TevStage st;
    st.ind_alpha = 4;
    EXPECT_DEATH(gx::bump_alpha_expr(2, 1, st), "invalid indTexAlphaSel 4 for stage 2");
    // The selector is made valid again so that the format check is reached.
    st.ind_alpha = 1;
    st.ind_format = 4;
    EXPECT_DEATH(gx::bump_alpha_expr(2, 1, st), "invalid indirect format 4 for stage 2");
}

}  // namespace
