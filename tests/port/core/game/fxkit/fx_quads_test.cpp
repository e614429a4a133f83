// The quad kit: beam quads across the screen's directions, the screen copy's
// coordinates of a quad, and the copy-quad preset.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

void expect_quad_vec(const Vec& got, const Vec& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(FxBeamQuad, CornersSitAcrossTheLineOnTheScreen) {
    struct Case {
        const char* name;
        Vec a, b;
        Vec corner0, corner3;  // widths 2 at a and 4 at b
    };
    const Case cases[] = {
        // Same screen y, a to the right of b: t = pi/2, c = 0, n = -1.
        {"level, a right", {10, 0, -100}, {0, 0, -100}, {10, -1, -100}, {0, -2, -100}},
        // Same screen y, a to the left: g = -16384, n = 1.
        {"level, a left", {0, 0, -100}, {10, 0, -100}, {0, 1, -100}, {10, 2, -100}},
        {"same place", {5, 5, -100}, {5, 5, -100}, {5, 4, -100}, {5, 3, -100}},
        // Straight up the screen: t = 0, c = 1, n = 0.
        {"upright", {0, 10, -100}, {0, 0, -100}, {1, 10, -100}, {2, 0, -100}},
    };
    for (const Case& c : cases) {
        Vec quad[4];
        float depth[2] = {100, 100};
        fx_beam_quad(quad, c.a, c.b, depth, 2.0f, 4.0f);
        expect_quad_vec(quad[0], c.corner0, c.name);
        expect_quad_vec(quad[3], c.corner3, c.name);
        // Corners 1 and 2 mirror 0 and 3 across the line.
        expect_quad_vec(quad[1], {2 * c.a.x - c.corner0.x, 2 * c.a.y - c.corner0.y, c.a.z}, c.name);
        expect_quad_vec(quad[2], {2 * c.b.x - c.corner3.x, 2 * c.b.y - c.corner3.y, c.b.z}, c.name);
    }
}

TEST(FxBeamQuad, KeepsTheNearerDepthAndSurvivesAPointOnTheEyePlane) {
    Vec quad[4];
    float depth[2] = {5, 3};
    fx_beam_quad(quad, {0, 0, -10}, {1, 1, -10}, depth, 1, 1);
    EXPECT_EQ(depth[0], 3.0f);
    float kept[2] = {3, 5};
    fx_beam_quad(quad, {0, 0, -10}, {1, 1, -10}, kept, 1, 1);
    EXPECT_EQ(kept[0], 3.0f);
    float any[2] = {0, 0};
    fx_beam_quad(quad, {0, 0, 0}, {1, 1, -10}, any, 1, 1);
    for (const Vec& v : quad) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "z = 0 divides by nothing";
}

TEST(FxGlowBandQuads, BandsWidenAcrossTheLineAndKeepTheFartherDepth) {
    struct Case {
        const char* name;
        Vec a, b;
        Vec normal;  // the unit offset of the plus side on the screen
    };
    const Case cases[] = {
        {"upright", {0, 10, -100}, {0, 0, -100}, {1, 0, 0}},
        {"end-on", {5, 5, -100}, {5, 5, -100}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Vec out[16];
        float depth[2] = {3, 5};
        fx_glow_band_quads(out, c.a, c.b, depth, 2.0f, 4.0f, 3.0f);
        EXPECT_EQ(depth[0], 5.0f) << c.name;
        const Vec n = c.normal;
        expect_quad_vec(out[0], {c.a.x + 2 * n.x, c.a.y + 2 * n.y, c.a.z}, c.name);   // inner band, plus side
        expect_quad_vec(out[1], c.a, c.name);
        expect_quad_vec(out[7], {c.b.x - 4 * n.x, c.b.y - 4 * n.y, c.b.z}, c.name);   // inner band, minus side
        expect_quad_vec(out[8], {c.a.x + 6 * n.x, c.a.y + 6 * n.y, c.a.z}, c.name);   // outer band reaches k times
        expect_quad_vec(out[15], {c.b.x - 12 * n.x, c.b.y - 12 * n.y, c.b.z}, c.name);
    }
    float kept[2] = {5, 3};
    Vec out[16];
    fx_glow_band_quads(out, {0, 0, -10}, {1, 1, -10}, kept, 1, 1, 1);
    EXPECT_EQ(kept[0], 5.0f);
    expect_quad_vec(out[8], out[9], "k = 1 makes the outer band degenerate");
}

TEST(FxQuadScreenUv, LooksUpTheCopyWhereTheCornersAppear) {
    FxQuadTexColours q{};
    const Vec corners[4] = {{0, 0, -100}, {320, 240, -633}, {-320, -240, -633}, {1000, 0, -633}};
    fx_quad_screen_uv(&q, corners);
    const float want[4][2] = {{0.5f, 0.5f}, {1, 0}, {0, 1}, {1, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q.v[i].u, want[i][0], 1e-6f) << i;
        EXPECT_NEAR(q.v[i].v, want[i][1], 1e-6f) << i;
    }
    EXPECT_EQ(q.v[3].x, 1000.0f) << "the position is kept unclamped";
}

TEST(FxQuadScreenUv, APullBelowOneMagnifiesAroundTheMeanAndClampsAfter) {
    FxQuadTexColours q{};
    // The whole screen: any pull is symmetric about its centre.
    const Vec screen[4] = {{-320, 240, -633}, {320, 240, -633}, {320, -240, -633}, {-320, -240, -633}};
    fx_quad_screen_uv_scaled(&q, screen, 0.6f);
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q.v[i].u, 0.5f + (us[i] - 0.5f) * 0.6f, 1e-6f);
        EXPECT_NEAR(q.v[i].v, 0.5f + (vs[i] - 0.5f) * 0.6f, 1e-6f);
        EXPECT_EQ(q.v[i].z, -633.0f);  // positions are the corners themselves
    }
    // Twice the screen's size pulled by one half lands on the screen's edges; three
    // times is clamped there.
    const Vec wide[4] = {{-960, 720, -633}, {960, 720, -633}, {960, -720, -633}, {-960, -720, -633}};
    fx_quad_screen_uv_scaled(&q, wide, 1.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.v[i].u, us[i]);
        EXPECT_EQ(q.v[i].v, vs[i]);
    }
}

TEST(FxCopyQuadPreset, ClearsTheCopyFirstFlagAndSetsTheStandardCoordinates) {
    FxQuadTexColours q{};
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, 1);
    q.head.tag |= kPrimCopyFirst;
    for (auto& v : q.v) v.u = 7, v.v = 7;
    fx_copy_quad_preset(&q, 0);
    EXPECT_EQ(q.head.tag & kPrimCopyFirst, 0u);
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.v[i].u == u[i] && q.v[i].v == v[i]) << i;
    EXPECT_TRUE(prim_program_check(q.head.tag, q.head.program));
}

TEST(FxQuadTemplates, FitThePrimLayersRules) {
    FxQuadColours a;
    FxQuadTexColours b;
    GfxQuadTex c;
    fx_quad_colours_prepare(&a, kFxCameraSpace, 1);
    fx_quad_tex_colours_prepare(&b, kFxCameraSpace, nullptr, 1);
    fx_quad_tex_prepare(&c, kFxWorldSpace, nullptr, 1);
    const GfxPrim* heads[] = {&a.head, &b.head, &c.head};
    const uint32_t sizes[] = {sizeof a, sizeof b, sizeof c};
    for (size_t i = 0; i < std::size(heads); ++i) {
        EXPECT_TRUE(prim_program_check(heads[i]->tag, heads[i]->program)) << i;
        EXPECT_EQ(heads[i]->tag & 0xFF, sizes[i]) << i;
        EXPECT_EQ(prim_kind(heads[i]->tag), kPrimQuads) << i;
        EXPECT_NE(heads[i]->tag & kPrimCompareAlways, 0u) << i;
    }
    EXPECT_EQ((a.head.tag >> 16) & 7, kFxCameraSpace);
    EXPECT_EQ((c.head.tag >> 16) & 7, kFxWorldSpace);
}

}  // namespace
