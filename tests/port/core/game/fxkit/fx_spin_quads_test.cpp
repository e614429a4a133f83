// The spinning squares: the fade in and out of the glow and subtract modes,
// the green boost of the tinted glows, the turn and growth, and the delay.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_spin_quads.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxSpinQuads : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The colour bytes of the square each tick of a 20-tick life.
    std::vector<std::array<uint8_t, 4>> colours(uint8_t flags) {
        FxSpinQuad s{};
        s.life = s.life0 = 20;
        s.flags = flags;
        s.radius = 3.0f;
        s.position = {0.0f, 0.0f, -100.0f};
        std::vector<std::array<uint8_t, 4>> out;
        for (int t = 0; t < 20; ++t) {
            state->prims.clear();
            fx_spin_quads_tick(&s, 1, 58);
            EXPECT_EQ(state->prims.size(), 1u);
            GfxQuadTex q;
            std::memcpy(&q, state->prims.at(0).bytes, sizeof q);
            std::array<uint8_t, 4> c;
            std::memcpy(c.data(), &q.colour, 4);
            out.push_back(c);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxSpinQuads, GlowAndSubtractRampInAndOut) {
    const std::vector<int> ramp = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 7, 6, 5, 4, 3, 2, 1, 0};
    const auto glow = colours(0), grey = colours(kFxSpinSubtract), blue = colours(kFxSpinBlue);
    for (int t = 0; t < 20; ++t) {
        const bool held = t >= 7 && t <= 11;
        EXPECT_EQ(glow[t][3], held ? 0x40 : ramp[t] * 8) << t;
        EXPECT_EQ(glow[t][0], 0xC0) << t;  // orange keeps its red
        EXPECT_EQ(grey[t][0], held ? 0x30 : ramp[t] * 6) << t;
        EXPECT_EQ(grey[t][3], 0x80) << t;
    }
    // The tinted glows start greener.
    EXPECT_EQ(blue[0][1], 0x80 - 8);
    EXPECT_EQ(blue[10][1], 0x20);
    EXPECT_EQ(blue[0][2], 0xC0);
}

TEST_F(FxSpinQuads, ASquareTurnsAndGrowsAfterItsDelay) {
    FxSpinQuad s{};
    s.life = s.life0 = 10;
    s.delay = 1;
    s.radius = 3.0f;
    s.radius_step = 1.0f;
    s.angle_step = 90.0f;
    s.position = {0.0f, 0.0f, -100.0f};
    fx_spin_quads_tick(&s, 1, 58);
    EXPECT_TRUE(state->prims.empty());
    EXPECT_EQ(s.radius, 3.0f);
    fx_spin_quads_tick(&s, 1, 58);
    ASSERT_EQ(state->prims.size(), 1u);
    GfxQuadTex q;
    std::memcpy(&q, state->prims[0].bytes, sizeof q);
    // Radius 4, turned a quarter: corner 0 straight up.
    EXPECT_NEAR(q.corners[0].x, 0.0f, 1e-4f);
    EXPECT_NEAR(q.corners[0].y, 4.0f, 1e-4f);
    EXPECT_EQ(state->prims[0].bucket, 400);
}

}  // namespace
