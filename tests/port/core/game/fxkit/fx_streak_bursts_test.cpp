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

struct TurnedWork {
    FxStreakTurned burst;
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

// The turned burst: a ray's height is its byte's share of spread x rise, raised
// by a half below a half when asked, and the whole burst turns by its angles.
class FxStreaksTurned : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        reset();
    }
    void reset() {
        w = TurnedWork{};
        FxStreakTurned& b = w.burst;
        b.life = b.life_total = 20;
        b.ray_count = 1;
        b.length_cap = 4;
        b.spread = 1.0f;
        b.rise = 2.0f;
        b.colour_head = {255, 255, 255, 255};
        b.position = {0.0f, 0.0f, -100.0f};
        fx_streak_turned_link(&b, w.bytes);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The tip of the ray's first kite after one tick.
    Vec tip() {
        state->prims.clear();
        fx_streak_turned_tick(&w.burst, 1);
        EXPECT_EQ(state->prims.size(), 2u);
        FxQuadTexColours p;
        std::memcpy(&p, state->prims.at(0).bytes, sizeof p);
        return {p.v[1].x, p.v[1].y, p.v[1].z};
    }

    test_support::TimelineHostState* state = nullptr;
    TurnedWork w;
};

TEST_F(FxStreaksTurned, ARaysHeightIsItsBytesShareRaisedWhenAsked) {
    struct Case {
        uint8_t byte;
        uint8_t flags;
        float height;  // spread x rise x share, at age 1
    };
    const Case cases[] = {
        {255, 0, 2.0f},
        {51, 0, 0.4f},
        {51, kFxStreakRaisedRise, 1.4f},  // 0.2 raised to 0.7
        {153, kFxStreakRaisedRise, 1.2f},  // 0.6 is kept
        {0, kFxStreakRaisedRise, 1.0f},
    };
    for (const Case& c : cases) {
        reset();
        w.bytes[4] = c.byte;
        w.burst.flags = c.flags;
        const Vec p = tip();
        EXPECT_NEAR(p.y, c.height, 1e-5f) << int{c.byte} << " " << int{c.flags};
        EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    }
}

TEST_F(FxStreaksTurned, TheBurstTurnsAsAWholeAndFiveBytesMakeARay) {
    w.bytes[4] = 255;  // ray 0 straight up, 2 units at age 1
    w.bytes[5] = 255;  // ray 1 steps +x: its first byte is byte 5, not 6
    w.burst.ray_count = 2;
    w.burst.rotation = {0.0f, 0.0f, -1.5707964f};  // a quarter turn about z lays up along +x
    state->prims.clear();
    fx_streak_turned_tick(&w.burst, 1);
    ASSERT_EQ(state->prims.size(), 4u);
    FxQuadTexColours up, side;
    std::memcpy(&up, state->prims[0].bytes, sizeof up);
    std::memcpy(&side, state->prims[2].bytes, sizeof side);
    EXPECT_NEAR(up.v[1].x, 2.0f, 1e-5f);
    EXPECT_NEAR(up.v[1].y, 0.0f, 1e-5f);
    EXPECT_NEAR(side.v[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(side.v[1].y, -1.0f, 1e-5f);
}

}  // namespace
