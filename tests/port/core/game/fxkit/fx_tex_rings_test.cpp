// The textured ring bands: full and half circles, the two fades, the start angle
// turning before each draw, and the tilt of the ring's plane about the up axis.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_tex_rings.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxTexRings : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        reset();
    }
    void reset() {
        ring = FxTexRing{};
        ring.life = ring.full_life = 10;
        ring.color_a = {100, 100, 100, 160};
        ring.color_b = {50, 50, 50, 80};
        ring.segments = 9;
        ring.radius_a = 2.0f;
        ring.radius_b = 1.0f;
        ring.tex_repeat = 2.0f;
        ring.pos = {0.0f, 0.0f, -100.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<FxQuadTexColours> tick() {
        state->prims.clear();
        fx_tex_rings_tick(&ring, 1);
        std::vector<FxQuadTexColours> out;
        for (const auto& p : state->prims) {
            FxQuadTexColours q;
            std::memcpy(&q, p.bytes, sizeof q);
            out.push_back(q);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxTexRing ring;
};

TEST_F(FxTexRings, FullAndHalfCirclesAndTheirFades) {
    struct Case {
        uint8_t flags, life;
        size_t quads;
        uint8_t alpha_a, alpha_b;
    };
    const Case cases[] = {
        {0, 10, 36, 160, 80},                                  // life 9 after the step: no fade
        {0, 5, 36, (160 >> 3) * 4, (80 >> 3) * 4},             // life 4 < 8
        {kFxTexRingShortFade, 5, 36, 160, 80},                 // life 4 is not below 4
        {kFxTexRingShortFade, 4, 36, (160 >> 2) * 3, (80 >> 2) * 3},
        {kFxTexRingHalf | kFxTexRingNoFade, 1, 18, 160, 80},  // life 0, kept
    };
    for (const Case& c : cases) {
        reset();
        ring.flags = c.flags;
        ring.life = ring.full_life = c.life;
        const auto q = tick();
        ASSERT_EQ(q.size(), c.quads) << int{c.flags};
        EXPECT_EQ(q[0].v[1].colour.a, c.alpha_a) << int{c.flags} << "/" << int{c.life};
        EXPECT_EQ(q[0].v[0].colour.a, c.alpha_b) << int{c.flags} << "/" << int{c.life};
        // The texture's t runs from 1 by the repeat over all the quads.
        EXPECT_FLOAT_EQ(q[0].v[0].v, 1.0f);
        EXPECT_FLOAT_EQ(q.back().v[2].v, 3.0f);
    }
}

TEST_F(FxTexRings, TheStartAngleTurnsFirstAndTheTiltTurnsThePlane) {
    ring.start_angle = -60.0f;
    ring.angle_step = -30.0f;
    ring.tilt = 90.0f;  // the plane turned onto y-z
    const auto q = tick();
    ASSERT_FALSE(q.empty());
    // First corner: radius_b at -90 degrees, straight down.
    EXPECT_NEAR(q[0].v[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(q[0].v[0].y, -1.0f, 1e-5f);
    EXPECT_NEAR(q[0].v[0].z, -100.0f, 1e-4f);
    // A quarter further on, radius_a lies along z (the tilt), not x.
    EXPECT_NEAR(q[8].v[2].x, 0.0f, 1e-5f);
    EXPECT_NEAR(q[8].v[2].z, -98.0f, 1e-4f);
    ring.segments = 0;
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(ring.life, 8);
}

}  // namespace
