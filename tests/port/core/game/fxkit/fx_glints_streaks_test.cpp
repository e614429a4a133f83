// The glints: their long tips grow, then shrink with their life; their fade and
// their bucket. The cross streaks: heads that home in on a monster's point, or
// on the point their pool is given, and reach it as their life runs out, their
// fade over the last four lives. The cross beams: still, untextured, unfaded.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_cross_streaks.h"
#include "port/core/src/game/fxkit/fx_glints.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxGlintsStreaks : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    template <typename Prim>
    std::vector<Prim> queued() const {
        std::vector<Prim> out;
        for (const auto& q : state->prims) {
            Prim p;
            std::memcpy(&p, q.bytes, sizeof p);
            out.push_back(p);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
};

FxGlint glint(uint8_t life, uint8_t flags) {
    FxGlint g{};
    g.life = g.life0 = life;
    g.flags = flags;
    g.base = {0xA0, 0xA0, 0xC0, 0xC0};
    g.tip = {0x00, 0x00, 0xC0, 0x20};
    g.grow_frames = 11;
    g.width = 3.0f;
    g.length = 20.0f;
    g.length_step = 18.0f;
    g.position = {0.0f, 0.0f, -100.0f};
    return g;
}

TEST_F(FxGlintsStreaks, AGlintsLongTipsGrowThenShrinkToAPoint) {
    FxGlint g = glint(14, kFxGlintShrinkWidth | kFxGlintShrinkLength);
    std::vector<float> tips;
    for (int t = 0; t < 14; ++t) {
        state->prims.clear();
        fx_glints_tick(&g, 1);
        const auto tris = queued<FxTriColours>();
        ASSERT_EQ(tris.size(), 4u) << t;
        tips.push_back(tris[0].v[1].x - tris[0].v[0].x);
        // With life0 14 it is faded from its first frame.
        EXPECT_EQ(tris[0].v[0].colour.a, (13 - t) * (0xC0 >> 4)) << t;
        EXPECT_EQ(state->prims[0].bucket, 400);
    }
    const float expected[14] = {76, 112, 148, 184, 220, 256, 292, 328, 364, 400, 400, 266.6667f, 133.3333f, 0};
    for (int t = 0; t < 14; ++t) EXPECT_NEAR(tips[t], expected[t], 1e-2f) << t;
    EXPECT_EQ(g.life, 0);
}

TEST_F(FxGlintsStreaks, AGlintInFrontOrBehind) {
    FxGlint g = glint(20, kFxGlintFront);
    fx_glints_tick(&g, 1);
    ASSERT_EQ(state->prims.size(), 4u);
    EXPECT_EQ(state->prims[0].bucket, 1);
    EXPECT_EQ(queued<FxTriColours>()[0].v[0].colour.a, 0xC0);  // life 19: no fade yet

    state->prims.clear();
    g = glint(20, 0);
    g.position.z = 100.0f;
    g.angle_step = 5.0f;
    fx_glints_tick(&g, 1);
    EXPECT_TRUE(state->prims.empty());
    EXPECT_EQ(g.angle, 5.0f);
    EXPECT_EQ(g.length, 38.0f);
}

TEST_F(FxGlintsStreaks, AStreakReachesItsPointAsItsLifeRunsOutAndFades) {
    FxCrossStreak s{};
    s.life = s.life0 = 5;
    s.point_mask = test_support::kTimelineHostOwner;
    s.point = 2;  // at (2, 10, -100)
    s.width = 1.0f;
    s.rim = {0x80, 0, 0, 0x80};
    s.axis = {0x80, 0x80, 0x80, 0x40};
    s.head = {2.0f, 10.0f, -20.0f};
    std::vector<float> z;
    std::vector<int> alphas;
    for (int t = 0; t < 5; ++t) {
        state->prims.clear();
        fx_cross_streaks_tick(&s, 1);
        ASSERT_EQ(state->prims.size(), 4u) << t;
        z.push_back(s.head.z);
        alphas.push_back(queued<FxQuadTexColours>()[0].v[0].colour.a);
    }
    // Steps of a quarter, a third, a half and all of what is left: 80 in four steps of 20.
    const float expected[5] = {-40, -60, -80, -100, -100};
    for (int t = 0; t < 5; ++t) EXPECT_FLOAT_EQ(z[t], expected[t]) << t;
    EXPECT_EQ(alphas, (std::vector<int>{0x40, 3 * 0x10, 2 * 0x10, 0x10, 0}));
    EXPECT_EQ(s.life, 0);
}

TEST_F(FxGlintsStreaks, StreaksHomeInOnTheirPoolsPointWithTheLongTailTwoStepsBack) {
    FxCrossStreakTo pool[2] = {};
    pool[1].life = pool[1].life0 = 4;
    pool[1].flags = kFxStreakLongTail;
    pool[1].width = 1.0f;
    pool[1].head = {0.0f, 0.0f, -20.0f};
    const Vec target = {0.0f, 0.0f, -100.0f};
    std::vector<float> heads, tails;
    for (int t = 0; t < 4; ++t) {
        state->prims.clear();
        fx_cross_streaks_to_tick(pool, 2, target);
        ASSERT_EQ(state->prims.size(), 4u) << t;
        const FxQuadTexColours fin = queued<FxQuadTexColours>()[0];
        tails.push_back(fin.v[0].z);
        heads.push_back(fin.v[1].z);
        EXPECT_EQ(pool[0].life, 0);  // the free record stays free
    }
    // Steps of a third, a half and all of the 80 left: 26.67 each; the tail
    // trails two steps behind where the head stood, and sits on it on the last tick.
    const float expected_heads[4] = {-46.6667f, -73.3333f, -100.0f, -100.0f};
    const float expected_tails[4] = {33.3333f, 6.6667f, -20.0f, -100.0f};
    for (int t = 0; t < 4; ++t) {
        EXPECT_NEAR(heads[t], expected_heads[t], 1e-3f) << t;
        EXPECT_NEAR(tails[t], expected_tails[t], 1e-3f) << t;
    }
}

TEST_F(FxGlintsStreaks, ABeamStandsStillUntexturedAndUnfadedUntilItsLifeEnds) {
    FxCrossBeam b{};
    b.life = b.life0 = 2;
    b.width = 2.0f;
    b.rim = {0x80, 0x00, 0x20, 0x00};
    b.axis = {0x80, 0x30, 0x50, 0x40};
    b.from = {0.0f, 0.0f, -100.0f};
    b.to = {0.0f, 0.0f, -90.0f};
    for (int t = 0; t < 3; ++t) {
        state->prims.clear();
        fx_cross_beams_tick(&b, 1);
        if (t == 2) {
            EXPECT_TRUE(state->prims.empty()) << "its life has run out";
            break;
        }
        const auto fins = queued<FxQuadColours>();
        ASSERT_EQ(fins.size(), 4u) << t;
        for (const FxQuadColours& q : fins) {
            EXPECT_EQ(q.head.tag & 0x0088FFFFu, kFxQuadColoursTag) << "untextured";
            EXPECT_NE(q.head.tag & 0x40000000u, 0u) << "drawn whatever the depth buffer holds";
            EXPECT_EQ(q.v[0].colour.a, 0x40) << "no fade, even at life " << int(b.life);
            EXPECT_EQ(q.v[2].colour.r, 0x80);
            EXPECT_NEAR(q.v[0].z, -100.0f, 1e-4f);  // from the tail ...
            EXPECT_NEAR(q.v[1].z, -90.0f, 1e-4f);   // ... to the head
        }
        // The first fin reaches the width out along -x at the head.
        EXPECT_NEAR(fins[0].v[2].x, -2.0f, 1e-5f);
        EXPECT_NEAR(fins[0].v[2].z, -90.0f, 1e-4f);
        EXPECT_EQ(state->prims[0].bucket, 380);
    }
    EXPECT_FLOAT_EQ(b.from.z, -100.0f);
    EXPECT_FLOAT_EQ(b.to.z, -90.0f);
}

}  // namespace
