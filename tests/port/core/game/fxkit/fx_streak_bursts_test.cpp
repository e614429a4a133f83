// The streak bursts: a young ray is a kite from the centre, an old one a streak
// whose tail follows its head by the length cap; a still ray is a diamond at the
// centre; a burst without rays still counts down and widens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "tests/support/fx_timeline_host.h"

namespace {

struct Work {
    FxStreakBurst burst;
    uint8_t bytes[256];
};

class FxStreaks : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        w = Work{};
        // Ray 0 steps +x by spread x 255 / 255 a tick of age.
        w.bytes[0] = 255;
        FxStreakBurst& b = w.burst;
        b.life = b.life_total = 20;
        b.ray_count = 1;
        b.length_cap = 4;
        b.spread = 1.0f;
        b.half_width = 0.0f;
        b.colour_head = {255, 255, 255, 255};
        b.position = {0.0f, 0.0f, -100.0f};
        fx_streak_burst_link(&b, w.bytes);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The head tip and the tail of the ray's first kite after this tick.
    std::vector<FxQuadTexColours> tick() {
        state->prims.clear();
        fx_streak_burst_tick(&w.burst, 1);
        std::vector<FxQuadTexColours> out;
        for (const auto& q : state->prims) {
            FxQuadTexColours p;
            std::memcpy(&p, q.bytes, sizeof p);
            out.push_back(p);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    Work w;
};

TEST_F(FxStreaks, AYoungRayGrowsFromTheCentreAndAnOldOneTrailsByItsCap) {
    auto q = tick();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].v[1].x, 1.0f, 1e-5f);  // age 1: the head at |s|
    EXPECT_NEAR(q[0].v[3].x, 0.0f, 1e-5f);  // the tail at the centre
    for (int t = 2; t <= 10; ++t) q = tick();
    EXPECT_NEAR(q[0].v[1].x, 10.0f, 1e-4f);
    EXPECT_NEAR(q[0].v[3].x, 6.0f, 1e-4f);
    EXPECT_NEAR(q[0].v[1].z, -100.0f, 1e-4f);
}

TEST_F(FxStreaks, AStillRayIsADiamondAndARaylessBurstStillAges) {
    w.bytes[0] = 0;
    w.burst.half_width = 0.5f;
    auto q = tick();
    ASSERT_EQ(q.size(), 2u);
    // Turned a quarter up and a quarter round: the kites' sides lie half a unit
    // from the centre, their tails on it.
    EXPECT_NEAR(std::fabs(q[0].v[0].y), 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(q[1].v[0].z + 100.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(q[1].v[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(q[1].v[3].z, -100.0f, 1e-5f);
    w.burst.ray_count = 0;
    w.burst.half_width_step = 0.25f;
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(w.burst.life, 18);
    EXPECT_EQ(w.burst.half_width, 0.75f);
}

}  // namespace
