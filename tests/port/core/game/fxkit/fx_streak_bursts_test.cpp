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

struct StreakBurstWork {
    FxStreakBurst burst;
    uint8_t bytes[256];
};

struct TurnedWork {
    FxAimedStreakBurst burst;
    uint8_t bytes[256];
};

class FxStreaks : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        w = StreakBurstWork{};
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
    StreakBurstWork w;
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
        FxAimedStreakBurst& b = w.burst;
        b.life = b.life_total = 20;
        b.ray_count = 1;
        b.length_cap = 4;
        b.spread = 1.0f;
        b.rise = 2.0f;
        b.colour_head = {255, 255, 255, 255};
        b.position = {0.0f, 0.0f, -100.0f};
        fx_aimed_streak_burst_link(&b, w.bytes);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The tip of the ray's first kite after one tick.
    Vec tip() {
        state->prims.clear();
        fx_aimed_streak_burst_tick(&w.burst, 1);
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
        {51, kFxStreakLift, 1.4f},  // 0.2 raised to 0.7
        {153, kFxStreakLift, 1.2f},  // 0.6 is kept
        {0, kFxStreakLift, 1.0f},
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
    fx_aimed_streak_burst_tick(&w.burst, 1);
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

// The aimed form: its rotation turns the whole spray, its vertical part is a
// byte alone (lifted when small), and its five bytes a ray wrap round the table.
struct AimedWork {
    FxAimedStreakBurst burst;
    uint8_t bytes[256];
};

class FxAimedStreaks : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        reset();
    }
    void reset() {
        w = AimedWork{};
        FxAimedStreakBurst& b = w.burst;
        b.life = b.life_total = 20;
        b.ray_count = 1;
        b.length_cap = 4;
        b.spread = 1.0f;
        b.rise = 1.0f;
        b.colour_head = {255, 255, 255, 255};
        b.position = {0.0f, 0.0f, -100.0f};
        fx_aimed_streak_burst_link(&b, w.bytes);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The first kite's tip (P1) after one tick, relative to the centre.
    Vec tip() {
        state->prims.clear();
        fx_aimed_streak_burst_tick(&w.burst, 1);
        EXPECT_EQ(state->prims.size(), 2u);
        FxQuadTexColours q;
        std::memcpy(&q, state->prims.at(0).bytes, sizeof q);
        return {q.v[1].x, q.v[1].y, q.v[1].z + 100.0f};
    }

    test_support::TimelineHostState* state = nullptr;
    AimedWork w;
};

TEST_F(FxAimedStreaks, TheRotationTurnsTheSprayAndTheFiveBytesWrap) {
    struct Case {
        const char* what;
        uint8_t first;
        uint8_t b0, b2, b4;  // at first, first + 2, first + 4 (mod 256)
        uint8_t flags;
        Vec rotation;
        Vec tip;  // half width 0 and age 1: the tip is the head, d itself
    };
    const float kQuarter = 1.5707964f;
    const Case cases[] = {
        {"straight up", 0, 0, 0, 255, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"a small rise lifted by half", 0, 0, 0, 51, kFxStreakLift, {0.0f, 0.0f, 0.0f}, {0.0f, 0.7f, 0.0f}},
        {"a small rise kept", 0, 0, 0, 51, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}},
        {"up tilted a quarter about x", 0, 0, 0, 255, 0, {kQuarter, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"+z turned a quarter about y", 0, 0, 255, 0, 0, {0.0f, kQuarter, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"bytes wrapping past 255", 254, 255, 0, 255, 0, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        reset();
        w.burst.random_first = c.first;
        w.burst.flags = c.flags;
        w.burst.rotation = c.rotation;
        w.bytes[c.first] = c.b0;
        w.bytes[(c.first + 2) & 0xFF] = c.b2;
        w.bytes[(c.first + 4) & 0xFF] = c.b4;
        const Vec t = tip();
        EXPECT_NEAR(t.x, c.tip.x, 1e-4f) << c.what;
        EXPECT_NEAR(t.y, c.tip.y, 1e-4f) << c.what;
        EXPECT_NEAR(t.z, c.tip.z, 1e-4f) << c.what;
    }
}

TEST_F(FxAimedStreaks, ItFadesOverItsLastTicksAndIsDrawnAtLifeZero) {
    w.burst.life = w.burst.life_total = 2;
    w.bytes[4] = 255;
    tip();
    FxQuadTexColours q;
    std::memcpy(&q, state->prims.at(0).bytes, sizeof q);
    EXPECT_EQ(q.v[0].colour.a, 15);  // life 1 x (255 >> 4)
    tip();
    std::memcpy(&q, state->prims.at(0).bytes, sizeof q);
    EXPECT_EQ(q.v[0].colour.a, 0);
    EXPECT_EQ(w.burst.life, 0);
    state->prims.clear();
    fx_aimed_streak_burst_tick(&w.burst, 1);
    EXPECT_TRUE(state->prims.empty());
}
