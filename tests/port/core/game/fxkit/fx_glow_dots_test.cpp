// The glow dots: they swell to their peak size over the first half of their
// life and shrink to nothing by its end; they fade over their last sixteen
// lives unless told not to, and queue at bucket 0 when asked to lie in front.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_glow_dots.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxGlowDots : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    GfxQuadTex last() const {
        GfxQuadTex q;
        std::memcpy(&q, state->prims.back().bytes, sizeof q);
        return q;
    }

    test_support::TimelineHostState* state = nullptr;
};

FxGlowDot dot(uint8_t life, uint8_t flags) {
    FxGlowDot d{};
    d.life = d.life0 = life;
    d.flags = flags;
    d.size = 3.0f;
    d.position = {0.0f, 0.0f, -100.0f};
    return d;
}

TEST_F(FxGlowDots, ADotSwellsToItsSizeAtHalfLifeThenShrinksToNothing) {
    FxGlowDot d = dot(10, kFxGlowDotNoFade);
    std::vector<float> sides;
    for (int t = 0; t < 10; ++t) {
        state->prims.clear();
        fx_glow_dots_tick(&d, 1, 0);
        ASSERT_EQ(state->prims.size(), 1u) << t;
        const GfxQuadTex q = last();
        sides.push_back(q.corners[1].x);  // corner 1 lies at (h, h)
        uint32_t colour;
        std::memcpy(&colour, &q.colour, sizeof colour);
        EXPECT_EQ(colour, 0x80808080u) << "no fade";
        EXPECT_EQ(state->prims.back().bucket, 400);
    }
    const float expected[10] = {0.6f, 1.2f, 1.8f, 2.4f, 3.0f, 2.4f, 1.8f, 1.2f, 0.6f, 0.0f};
    for (int t = 0; t < 10; ++t) EXPECT_NEAR(sides[t], expected[t], 1e-5f) << t;
    state->prims.clear();
    fx_glow_dots_tick(&d, 1, 0);
    EXPECT_TRUE(state->prims.empty()) << "its life has run out";
}

TEST_F(FxGlowDots, FadesOverItsLastSixteenLivesAndLiesInFrontWhenAsked) {
    struct Case {
        uint8_t life, flags;
        uint8_t alpha;  // after one tick
        int32_t bucket;
    } cases[] = {
        {20, 0, 0x80, 400},                         // life 19: not yet fading
        {16, 0, 15 * 8, 400},                       // life 15
        {16, kFxGlowDotFront, 15 * 8, 0},           // in front of everything
        {16, kFxGlowDotNoFade | kFxGlowDotFront, 0x80, 0},
    };
    for (const Case& c : cases) {
        state->prims.clear();
        FxGlowDot d = dot(c.life, c.flags);
        fx_glow_dots_tick(&d, 1, 0);
        ASSERT_EQ(state->prims.size(), 1u);
        EXPECT_EQ(last().colour >> 24, c.alpha) << int(c.life) << " " << int(c.flags);
        EXPECT_EQ(state->prims.back().bucket, c.bucket) << int(c.flags);
    }
}

TEST_F(FxGlowDots, ADelayedDotWaitsAndOneWithoutALifeAtSpawnDrawsNothingYet) {
    FxGlowDot pool[2] = {dot(10, 0), dot(0, 0)};
    pool[0].delay = 1;
    fx_glow_dots_tick(pool, 2, 0);
    EXPECT_TRUE(state->prims.empty());
    EXPECT_EQ(pool[0].life, 10);
    fx_glow_dots_tick(pool, 2, 0);
    EXPECT_EQ(state->prims.size(), 1u);
    // A record written with no swell length has no size rather than a division by zero.
    FxGlowDot flat = dot(5, 0);
    flat.life0 = 0;
    EXPECT_EQ(fx_glow_dot_half_side(flat), 0.0f);
}

TEST_F(FxGlowDots, ADotBehindTheCameraIsNotQueued) {
    FxGlowDot d = dot(10, 0);
    d.position.z = 50.0f;
    fx_glow_dots_tick(&d, 1, 0);
    EXPECT_TRUE(state->prims.empty());
    EXPECT_EQ(d.life, 9);
}

}  // namespace
