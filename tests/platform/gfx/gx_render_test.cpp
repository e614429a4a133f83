// GX calls drawn through the whole path on lavapipe under a private Xvfb: the
// FIFO, its decoder, the frame recorder, the render worker, generated shaders
// and the window's surface; the screen is read back and checked pixel by pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/start/platform.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/renderer.h"
#include "platform/gx/gx.h"
#include "platform/gx/uniform_layout.h"
#include "platform/gx/vertex_writers.h"
#include "tests/support/gx_screen.h"
#include "tests/support/platform_gx_scene.h"

namespace {

using test_support::Rgb;
using test_support::Screen;
using test_support::kColor0A0, test_support::kNull;
using test_support::kSrcReg, test_support::kSrcVtx, test_support::kAttenNone;
using test_support::kPosXyz, test_support::kClrRgba, test_support::kRgba8;
using test_support::kOrthographic;
using test_support::kTevZero, test_support::kTevRasColor, test_support::kTevAlphaZero;
using test_support::kBlendNone, test_support::kFactorZero, test_support::kFactorOne, test_support::kLogicCopy;
using test_support::kCompareAlways, test_support::kAlphaOpAnd;
using test_support::quad;

// GX enumeration values the scenes use besides the common ones.
constexpr uint32_t kDiffuseClamp = 2, kDiffuseNone = 0;
constexpr uint32_t kNrmXyz = 0;
constexpr uint32_t kTevRasAlphaIn = 5;
constexpr uint32_t kBlendBlend = 1, kBlendLogic = 2, kBlendSubtract = 3;
constexpr uint32_t kFactorSrcAlpha = 4, kFactorInvSrcAlpha = 5;
constexpr uint32_t kCompareGreater = 4;
constexpr uint32_t kFogLinear = 2;

// An orthographic projection over the 640 x 480 framebuffer, z from 0 to -1 in view space.
void setup_2d() {
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 projection;
    // Top is 0 and bottom 480, so y grows downwards and vertex coordinates are framebuffer pixels.
    // With near 0 and far 1, visible geometry has z between 0 and -1.
    Mtx44Ortho(projection, 0, 480, 0, 640, 0, 1);
    GXSetProjection(projection, kOrthographic);
    Mtx identity;
    MtxSetIdentity(identity);
    // Matrix 0 is the identity for positions and normals and is made current below, so what a
    // scene writes is already in view space.
    GXLoadPosMtxImm(identity, 0);
    GXLoadNrmMtxImm(identity, 0);
    GXSetCurrentMtx(0);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, kNull, kNull, kColor0A0);
    // A stage computes d + lerp(a, b, c). With a, b and c zero only d is left, so the rasterised
    // colour passes unchanged; the alpha inputs do the same.
    GXSetTevColorIn(0, kTevZero, kTevZero, kTevZero, kTevRasColor);
    GXSetTevAlphaIn(0, kTevAlphaZero, kTevAlphaZero, kTevAlphaZero, kTevRasAlphaIn);
    GXSetTevColorOp(0, 0, 0, 0, 1, 0);
    GXSetTevAlphaOp(0, 0, 0, 0, 1, 0);
    GXSetNumChans(1);
    // Lighting is off and the material comes from the vertex, so the channel's output is the
    // vertex colour itself.
    GXSetChanCtrl(kColor0A0, 0, kSrcReg, kSrcVtx, 0, kDiffuseNone, kAttenNone);
    // No depth test and no depth writes: where quads overlap, the later draw is on top, which the
    // overlap scenes depend on.
    GXSetZMode(0, 7, 0);
    GXSetBlendMode(kBlendNone, kFactorOne, kFactorZero, kLogicCopy);
    GXSetAlphaCompare(kCompareAlways, 0, kAlphaOpAnd, kCompareAlways, 0);
    GXSetFog(0, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
    GXSetCullMode(0);
    // The descriptor fixes what each vertex must send: three floats, then four colour bytes. A
    // scene that writes them in another order or leaves one out misaligns the rest of the
    // vertices.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, kPosXyz, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_CLR0, kClrRgba, kRgba8, 0);
    GXSetEfbClearValues(GXColor{0, 0, 0, 255}, 0xFFFFFF);
}

// A lit scene: one light channel on the material colour, normals per vertex.
void setup_lit(GXColor light_color) {
    setup_2d();
    // Now both sources are registers and lighting is on. The light mask 1 matches the id 1 under
    // which the light is loaded below; if they differ, the quads stay black.
    GXSetChanCtrl(kColor0A0, 1, kSrcReg, kSrcReg, 1, kDiffuseClamp, kAttenNone);
    GXSetChanMatColor(kColor0A0, GXColor{255, 255, 255, 255});
    // White material and black ambient reduce the result to the light's colour times the diffuse
    // term.
    GXSetChanAmbColor(kColor0A0, GXColor{0, 0, 0, 255});
    GXLightObj light{};
    // The light is so far away that its direction is practically +z at each vertex. A corner at
    // (600, 100) is about 313 units off its axis, 0.3% of the distance, so the cosine stays above
    // 0.9999.
    GXInitLightPos(&light, 320, 240, 100000);
    GXInitLightColor(&light, light_color);
    GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
    GXLoadLightObjImm(&light, 1);
    // The colour attribute is dropped and a normal takes its place. Clearing the descriptor leaves
    // the attribute formats alone, so the position format from setup_2d still holds.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_NRM, kNrmXyz, GX_F32, 0);
}

// Needs the vertex layout of setup_lit, a position followed by a normal. The corners go round the
// edge of the rectangle, as GX_QUADS expects; nz is 1 to face the light and -1 to face away.
void lit_quad(float x0, float y0, float x1, float y1, float nz) {
    GXBegin(GX_QUADS, 0, 4);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        GXWriteVtx3F32(xs[i], ys[i], -0.5f);
        GXWriteVtxNormal3F32(0, 0, nz);
    }
    GXEnd();
}

class GxRenderTest : public test_support::GxScreenTest {
protected:
    GxRenderTest() : GxScreenTest({.app_name = "gx render test"}) {}
};

TEST_F(GxRenderTest, VertexColouredTriangle) {
    start();
    const auto scene = [] {
        setup_2d();
        GXBegin(GX_TRIANGLES, 0, 3);
        GXWriteVtx3F32(100, 100, -0.5f);
        GXWriteVtxColor4U8(255, 0, 0, 255);
        GXWriteVtx3F32(500, 100, -0.5f);
        GXWriteVtxColor4U8(0, 255, 0, 255);
        GXWriteVtx3F32(100, 400, -0.5f);
        GXWriteVtxColor4U8(0, 0, 255, 255);
        GXEnd();
    };
    // The predicate looks at a pixel that is black until the triangle is drawn.
    const Screen s = show(scene, [](const Screen& s) { return s.at(110, 110).r > 200; });
    // Colour is interpolated by position. At (470, 110) green weighs 370/400, blue 10/300 and red
    // the remaining 0.04, which gives about 236 green and 11 red. The limits leave room for
    // rounding.
    const Rgb red_corner = s.at(110, 110), green_corner = s.at(470, 110), blue_corner = s.at(110, 370);
    EXPECT_GT(red_corner.r, 200);
    EXPECT_LT(red_corner.g, 60);
    EXPECT_GT(green_corner.g, 180);
    EXPECT_LT(green_corner.r, 80);
    EXPECT_GT(blue_corner.b, 180);
    EXPECT_LT(blue_corner.r, 80);
    // Outside the triangle: the clear colour.
    EXPECT_TRUE(test_support::near(s.at(600, 450), Rgb{0, 0, 0}));
    // This point is inside the triangle's bounding box but beyond its long edge: 350/400 + 250/300
    // is 1.71, and only sums up to 1 are inside.
    EXPECT_TRUE(test_support::near(s.at(450, 350), Rgb{0, 0, 0}));
    // The middle is a mix of all three.
    const Rgb middle = s.at(230, 200);
    // The weights here are 0.34 red, 0.33 green and 0.33 blue, so each component is near 85.
    EXPECT_GT(middle.r, 40);
    EXPECT_GT(middle.g, 40);
    EXPECT_GT(middle.b, 40);
}

TEST_F(GxRenderTest, TriangleLitByOneLightChannel) {
    start();
    const auto scene = [] {
        setup_lit(GXColor{255, 64, 0, 255});
        lit_quad(100, 100, 300, 300, 1.0f);   // faces the light
        lit_quad(340, 100, 540, 300, -1.0f);  // faces away: the clamped diffuse term is 0
    };
    const Screen s = show(scene, [](const Screen& s) { return s.at(200, 200).r > 200; });
    // The normal points at the light, so the diffuse term is about 1 and white times the light
    // colour gives (255, 64, 0).
    EXPECT_TRUE(test_support::near(s.at(200, 200), Rgb{255, 64, 0}, 6)) << s.at(200, 200).r << " " << s.at(200, 200).g;
    EXPECT_TRUE(test_support::near(s.at(440, 200), Rgb{0, 0, 0}));
}

TEST_F(GxRenderTest, OverlappingQuadsInEachBlendMode) {
    start();
    struct Mode {
        uint32_t type, src, dst, op;
        Rgb expected;
    };
    // Each expected colour is blue (0, 0, 255, 128) drawn over opaque red. Source alpha blending
    // gives 255 * 128/255 = 128 blue and 255 * 127/255 = 127 red. Subtract takes the source from
    // the destination and clamps, so blue ends at 0 and red stays. The logic copy keeps the
    // source, and factors one and one add up to magenta. The table is static so that the lambda
    // below can read it without a capture.
    static const Mode kModes[] = {
        {kBlendNone, kFactorOne, kFactorZero, kLogicCopy, Rgb{0, 0, 255}},
        {kBlendBlend, kFactorSrcAlpha, kFactorInvSrcAlpha, kLogicCopy, Rgb{127, 0, 128}},
        {kBlendSubtract, kFactorOne, kFactorOne, kLogicCopy, Rgb{255, 0, 0}},
        {kBlendLogic, kFactorOne, kFactorZero, kLogicCopy, Rgb{0, 0, 255}},
        {kBlendBlend, kFactorOne, kFactorOne, kLogicCopy, Rgb{255, 0, 255}},
    };
    const auto scene = [] {
        setup_2d();
        for (int i = 0; i < 5; ++i) {
            const float x = 20.0f + 120.0f * i;
            // The mode of the previous round is still set, so it is reset before the red base quad
            // is drawn.
            GXSetBlendMode(kBlendNone, kFactorOne, kFactorZero, kLogicCopy);
            quad(x, 100, x + 100, 300, -0.5f, GXColor{255, 0, 0, 255});
            const Mode& m = kModes[i];
            GXSetBlendMode(m.type, m.src, m.dst, m.op);
            // Covers the right half of the red quad from y 200 to 300 and goes on over black to
            // 400, so red alone and the overlap can both be sampled.
            quad(x + 50, 200, x + 100, 400, -0.5f, GXColor{0, 0, 255, 128});
        }
    };
    const Screen s = show(scene, [](const Screen& s) { return s.at(30, 150).r > 200 && s.at(100, 250).b > 200; });
    for (int i = 0; i < 5; ++i) {
        const uint32_t x = 20 + 120 * i;
        EXPECT_TRUE(test_support::near(s.at(x + 20, 150), Rgb{255, 0, 0})) << "mode " << i;
        // The centre of the overlap: for mode 1, x is 140 and the pixel (215, 250) lies within 190
        // to 240 and 200 to 300.
        const Rgb overlap = s.at(x + 75, 250);
        EXPECT_TRUE(test_support::near(overlap, kModes[i].expected, 4))
            << "mode " << i << ": " << overlap.r << " " << overlap.g << " " << overlap.b;
    }
}

TEST_F(GxRenderTest, FogGrowsWithDepth) {
    start();
    const auto scene = [] {
        setup_2d();
        // Adding 8 to the linear type selects its orthographic form, to match the projection. Fog
        // runs from 0 at depth 0 to 1 at depth 1, so depth 0.1 keeps about 230 red with 26 green,
        // and depth 0.9 swaps the two.
        GXSetFog(kFogLinear | 8, 0.0f, 1.0f, 0.0f, 1.0f, GXColor{0, 255, 0, 255});
        quad(100, 100, 250, 300, -0.1f, GXColor{255, 0, 0, 255});
        quad(300, 100, 450, 300, -0.9f, GXColor{255, 0, 0, 255});
    };
    const Screen s = show(scene, [](const Screen& s) { return s.at(175, 200).r > 150; });
    const Rgb near_quad = s.at(175, 200), far_quad = s.at(375, 200);
    EXPECT_GT(near_quad.r, 180);
    EXPECT_LT(near_quad.g, 80);
    EXPECT_LT(far_quad.r, 80);
    EXPECT_GT(far_quad.g, 180);
}

// Quads that alternate two material colours: a frame pushes the uniform block of
// each colour once, every frame pushes its own again, and each quad keeps its colour.
TEST_F(GxRenderTest, DrawsThatRepeatUniformsShareOneBlockAFrame) {
    start();
    static const GXColor kColours[2] = {GXColor{255, 0, 0, 255}, GXColor{0, 0, 255, 255}};
    // Returns a scene that holds its own copy of the quad count. The colours are static and need
    // no capture.
    const auto alternating = [](int quads) {
        return [quads] {
            setup_2d();
            // The material comes from the register, so the green that the quads send as vertex
            // colour must not appear. A green quad would mean the register was ignored.
            GXSetChanCtrl(kColor0A0, 0, kSrcReg, kSrcReg, 0, kDiffuseNone, kAttenNone);
            for (int i = 0; i < quads; ++i) {
                GXSetChanMatColor(kColor0A0, kColours[i % 2]);
                const float x = 20.0f + 70.0f * i;
                quad(x, 100, x + 60, 300, -0.5f, GXColor{0, 255, 0, 255});
            }
        };
    };
    // The baseline: two quads already need both colours, so further quads bring no new uniform
    // contents of that kind.
    frame(alternating(2));
    const uint32_t two_quads = platform::gfx::frame_stats().uniform_bytes;
    EXPECT_GT(two_quads, 0u);
    // Pixel (510, 200) belongs to quad 7, the last one drawn, which is blue because 7 is odd.
    const Screen s = show(alternating(8), [](const Screen& s) { return s.at(510, 200).b > 200; });
    // Six more draws may add their small per-draw blocks, but no colour block.
    const uint32_t eight_quads = platform::gfx::frame_stats().uniform_bytes;
    EXPECT_GE(eight_quads, two_quads);
    // Pushing a block at each colour change would add six blocks to the baseline. Staying below
    // the size of one proves that the blocks were shared.
    EXPECT_LT(eight_quads, two_quads + platform::gx::kUniformFixedSizeBytes);
    for (int i = 0; i < 8; ++i) {
        const Rgb expected = i % 2 == 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
        // The middle of quad i, which starts at 20 + 70 * i and is 60 wide.
        const Rgb seen = s.at(50 + 70 * i, 200);
        EXPECT_TRUE(test_support::near(seen, expected)) << "quad " << i << ": " << seen.r << " " << seen.g << " " << seen.b;
    }
}

TEST_F(GxRenderTest, AlphaTestDiscardsFragmentsBelowTheReference) {
    start();
    const auto scene = [] {
        setup_2d();
        // Both comparisons must pass, and the second one does so for any alpha, so alpha > 128
        // decides: 64 is discarded and 200 is kept. Blending is off, so the kept quad shows its
        // full yellow.
        GXSetAlphaCompare(kCompareGreater, 128, kAlphaOpAnd, kCompareAlways, 0);
        quad(100, 100, 250, 300, -0.5f, GXColor{255, 255, 0, 64});
        quad(300, 100, 450, 300, -0.5f, GXColor{255, 255, 0, 200});
    };
    const Screen s = show(scene, [](const Screen& s) { return s.at(375, 200).r > 200; });
    EXPECT_TRUE(test_support::near(s.at(175, 200), Rgb{0, 0, 0}));
    EXPECT_TRUE(test_support::near(s.at(375, 200), Rgb{255, 255, 0}));
}

TEST_F(GxRenderTest, ViewportAndScissorScaleToARenderTargetTwiceTheFramebuffer) {
    // The target is twice 640 x 480 in each direction, so GX coordinates are doubled on the way to
    // the screen, while s.at takes target pixels.
    start(1280, 960);
    const auto scene = [] {
        setup_2d();
        quad(0, 0, 640, 480, -0.5f, GXColor{0, 0, 255, 255});  // the whole framebuffer
        // The viewport is still the full one, so only the scissor limits the green quad: x 100 to
        // 300 and y 100 to 200 become pixels 200 to 599 and 200 to 399.
        GXSetScissor(100, 100, 200, 100);
        quad(0, 0, 640, 480, -0.5f, GXColor{0, 255, 0, 255});
        // The scissor has to be opened again first; the old rectangle doesn't meet the new
        // viewport and would clip the red quad away.
        GXSetScissor(0, 0, 640, 480);
        GXSetViewport(320, 240, 320, 240, 0, 1);
        quad(0, 0, 640, 480, -0.5f, GXColor{255, 0, 0, 255});  // fills the viewport's quarter
    };
    const Screen s = show(scene, [](const Screen& s) { return s.at(1000, 800).r > 200; });
    const Rgb blue{0, 0, 255}, green{0, 255, 0}, red{255, 0, 0};
    EXPECT_TRUE(test_support::near(s.at(199, 199), blue));   // just outside the scaled scissor
    EXPECT_TRUE(test_support::near(s.at(201, 201), green));  // its first pixels at (200, 200)
    EXPECT_TRUE(test_support::near(s.at(598, 398), green));
    EXPECT_TRUE(test_support::near(s.at(601, 300), blue));
    EXPECT_TRUE(test_support::near(s.at(639, 479), blue));   // the viewport starts at (640, 480)
    EXPECT_TRUE(test_support::near(s.at(641, 481), red));
    EXPECT_TRUE(test_support::near(s.at(1270, 950), red));
}

TEST_F(GxRenderTest, ASecondStartCompilesNoPipelineTheFirstStored) {
    // The scene needs three pipeline configurations: opaque, blended and lit. setup_lit goes
    // through setup_2d, which also switches the blending of the second quad off again.
    const auto scene = [] {
        setup_2d();
        quad(100, 100, 300, 300, -0.5f, GXColor{255, 0, 0, 255});
        GXSetBlendMode(kBlendBlend, kFactorSrcAlpha, kFactorInvSrcAlpha, kLogicCopy);
        quad(200, 200, 400, 400, -0.5f, GXColor{0, 0, 255, 128});
        setup_lit(GXColor{0, 255, 0, 255});
        lit_quad(420, 100, 600, 300, 1.0f);
    };
    const auto drawn = [](const Screen& s) { return s.at(150, 150).r > 200 && s.at(500, 200).g > 200; };

    start();
    show(scene, drawn);
    const uint32_t first_created = platform::gfx::frame_stats().pipelines_created;
    EXPECT_GE(first_created, 3u);
    // The cache folder is the same for both starts, which is how the second one finds what the
    // first one stored.
    shutdown();

    start();
    // The stored configurations are compiled ahead of need at start.
    for (int i = 0; i < 200 && platform::gfx::pending_pipeline_count() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Read once the wait, of two seconds at most, is over, and before anything is drawn. The same
    // count after drawing then shows that the scene needed no further compile.
    const uint32_t ahead = platform::gfx::frame_stats().pipelines_created;
    EXPECT_GE(ahead, first_created);
    const Screen s = show(scene, drawn);
    EXPECT_TRUE(drawn(s));
    EXPECT_EQ(platform::gfx::frame_stats().pipelines_created, ahead) << "pipelines compiled again for the same draws";
    // Without this, the equal count could also come from draws that were left out.
    EXPECT_EQ(platform::gfx::frame_stats().skipped_draws, 0u);
}

TEST_F(GxRenderTest, ARestartWithoutACacheCompilesTheConfigurationsDrawnBeforeItAgain) {
    // Nothing is compiled ahead at the second start, so each configuration the
    // first start resolved must reach the pipeline module again.
    const std::string missing = dir_.file("no/such/folder");
    // The configuration holds just a pointer, so the string has to live through both starts.
    config_.cachePath = missing.c_str();
    const auto scene = [] {
        setup_2d();
        quad(100, 100, 300, 300, -0.5f, GXColor{255, 0, 0, 255});
        GXSetBlendMode(kBlendBlend, kFactorSrcAlpha, kFactorInvSrcAlpha, kLogicCopy);
        quad(200, 200, 400, 400, -0.5f, GXColor{0, 0, 255, 128});
        // Returns to the state of the first quad, so the three quads use two configurations; that
        // is the least number the last checks accept.
        GXSetBlendMode(kBlendNone, kFactorOne, kFactorZero, kLogicCopy);
        quad(420, 100, 600, 300, -0.5f, GXColor{0, 255, 0, 255});
    };
    const auto drawn = [](const Screen& s) {
        // (350, 350) lies outside the red quad, so half-transparent blue over black gives about
        // 128 there, hence the lower limit of 100.
        return s.at(150, 150).r > 200 && s.at(350, 350).b > 100 && s.at(500, 200).g > 200;
    };
    start();
    show(scene, drawn);
    shutdown();

    start();
    const Screen s = show(scene, drawn);
    EXPECT_TRUE(drawn(s));
    EXPECT_GE(platform::gfx::frame_stats().pipelines_created, 2u);
    EXPECT_EQ(platform::gfx::frame_stats().skipped_draws, 0u);
}

TEST_F(GxRenderTest, ACacheFolderThatCannotHoldADatabaseLeavesDrawingWithoutTheCache) {
    const std::string missing = dir_.file("no/such/folder");
    config_.cachePath = missing.c_str();
    start();
    const auto scene = [] {
        setup_2d();
        quad(100, 100, 300, 300, -0.5f, GXColor{255, 0, 0, 255});
    };
    const Screen s = show(scene, [](const Screen& s) { return s.at(150, 150).r > 200; });
    EXPECT_GT(s.at(150, 150).r, 200);
    size_t said = 0;
    // rfind with position 0 can match only at the start of the line, so this counts lines that
    // begin with the text. Exactly one is expected: the failure is reported, and reported once.
    for (const std::string& line : errors_) said += line.rfind("platform::gfx::pipeline_cache: Failed to open", 0) == 0;
    EXPECT_EQ(said, 1u);
}

}  // namespace
