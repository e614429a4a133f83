// The ground burst: which grounds show it, its triggers and styles, the
// drops and ripples of the watery ground, and its puff and ripple pools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "tests/support/fx_timeline_host.h"
#include "tests/support/game_rand_pin.h"

namespace {

FxGroundPuff puff(uint8_t life, uint8_t kind, Vec position, Vec velocity = {0, 0, 0}) {
    FxGroundPuff p{};
    p.life = p.total = life;
    p.kind = kind;
    p.size = 1.0f;
    p.position = position;
    p.velocity = velocity;
    return p;
}

FxGroundRing ripple(int32_t segments, float u_step) {
    FxGroundRing r{};
    r.life = r.total = 5;
    r.texture = test_support::kTimelineHostTexture;
    r.segments = segments;
    r.radius_a = 10.0f, r.radius_b = 6.0f, r.growth_a = 1.0f;
    r.u_step = u_step;
    r.position = {0.0f, 0.0f, -100.0f};
    return r;
}

int live_puffs(const FxGroundBurst& b) {
    int n = 0;
    for (const FxGroundPuff& p : b.puffs) n += p.life != 0;
    return n;
}
int live_rings(const FxGroundBurst& b) {
    int n = 0;
    for (const FxGroundRing& r : b.rings) n += r.life != 0;
    return n;
}

class FxGroundBursts : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        state->owner_position = {10.0f, 3.0f, -100.0f};
        burst = std::make_unique<FxGroundBurst>();
        std::memset(burst.get(), 0, sizeof(FxGroundBurst));
        burst->mask = test_support::kTimelineHostOwner;
        burst->facing = 1.0f;
        burst->offset = {1.0f, 50.0f, 2.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    void trigger(int i, int32_t frame, uint8_t style) {
        burst->trigger_frame[i] = frame;
        burst->style[i] = style;
    }

    test_support::TimelineHostState* state = nullptr;
    std::unique_ptr<FxGroundBurst> burst;
};

TEST_F(FxGroundBursts, NoGroundShowsNoBurstAndTicksNoPool) {
    for (uint32_t kind : {14u, 17u, 200u}) {
        burst->kind = kind;
        trigger(0, 5, 2);
        burst->puffs[0] = puff(3, 0, {0, 0, -50});
        fx_ground_burst_tick(burst.get(), 5, FxEaseAngle::degrees_of_life);
        EXPECT_EQ(live_puffs(*burst), 1) << kind;
        EXPECT_EQ(burst->puffs[0].life, 3) << kind;
        EXPECT_TRUE(state->prims.empty());
    }
}

TEST_F(FxGroundBursts, ATriggerFiresItsFanOnItsFrameOnly) {
    // The first puff must wait at least a tick, whatever earlier tests drew; the
    // sequence is the test's own and the game's is left as it was.
    uint32_t seed = 1;
    for (;; ++seed) {
        const test_support::GameRandPin probe(seed);
        if (((game_rand() >> 4) & 7) != 0) break;
    }
    const test_support::GameRandPin own(seed);
    burst->kind = 3;
    trigger(0, 5, 0);
    trigger(1, 5, 1);
    fx_ground_burst_tick(burst.get(), 4, FxEaseAngle::degrees_of_life);
    EXPECT_EQ(live_puffs(*burst), 0);
    fx_ground_burst_tick(burst.get(), 5, FxEaseAngle::degrees_of_life);
    EXPECT_EQ(live_puffs(*burst), 60);  // two triggers on one frame fire twice
    const FxGroundPuff& first = burst->puffs[0];
    EXPECT_EQ(first.position.x, 11.0f);  // the owner's feet plus the offset, on the ground
    EXPECT_EQ(first.kind, 3);
    EXPECT_GE(first.life, 18);
    EXPECT_LE(first.life, 33);
    EXPECT_EQ(first.size, 0.2f);
    EXPECT_LT(first.velocity.x, -1.1f);  // the fan opens at -90 degrees
    EXPECT_NEAR(first.velocity.z, 0.0f, 1e-6f);
    for (int j = 1; j < 30; ++j) {
        EXPECT_GE(burst->puffs[j].velocity.z, 0.0f) << j;        // style 0: the facing's side
        EXPECT_LE(burst->puffs[30 + j].velocity.z, 0.0f) << j;   // style 1: mirrored
    }
    fx_ground_burst_tick(burst.get(), 6, FxEaseAngle::degrees_of_life);
    EXPECT_EQ(live_puffs(*burst), 60);
}

TEST_F(FxGroundBursts, AFullPoolKeepsWhatFitsInFanOrder) {
    burst->kind = 0;
    for (int i = 0; i < 90; ++i) burst->puffs[i] = puff(50, 14, {});
    trigger(0, 2, 2);
    const test_support::GameRandPin own(5);
    const uint32_t draws = test_support::game_rand_draws_of([&] { fx_ground_burst_tick(burst.get(), 2, FxEaseAngle::degrees_of_life); });
    EXPECT_EQ(live_puffs(*burst), 100);
    EXPECT_LT(burst->puffs[90].velocity.x, -1.0f);  // j = 0, the first of the fan
    // Six draws for each puff that found a place, none for those left out.
    EXPECT_EQ(draws, 60u);
}

TEST_F(FxGroundBursts, WaterSpawnsRipplesBeforeItsDrops) {
    burst->kind = 2;
    trigger(0, 1, 3);
    fx_ground_burst_tick(burst.get(), 1, FxEaseAngle::degrees_of_life);
    EXPECT_EQ(live_rings(*burst), 3);
    EXPECT_EQ(live_puffs(*burst), 60);
    EXPECT_EQ(burst->rings[1].delay, 2);  // 3, less this tick's count-down
    EXPECT_FLOAT_EQ(burst->rings[0].radius_a, 4.0f * 1.4f + 0.8f * 1.4f);
    EXPECT_EQ(burst->rings[2].turn.y, 0.26f);
    EXPECT_EQ(burst->puffs[0].gravity, 15);

    // With every ring busy the drops still come.
    for (FxGroundRing& r : burst->rings) r.life = 100, r.delay = 100;
    fx_ground_burst_tick(burst.get(), 1, FxEaseAngle::degrees_of_life);
    EXPECT_EQ(live_rings(*burst), 9);
    EXPECT_EQ(live_puffs(*burst), 100);
}

TEST_F(FxGroundBursts, ADropDiesOnTheGroundAndAPuffSlidesOn) {
    FxGroundPuff pool[2] = {puff(10, 2, {0, 0.1f, -50}, {0, -0.5f, 0}), puff(10, 0, {0, 0.1f, -50}, {1.0f, -0.5f, 0})};
    pool[0].gravity = 15;
    fx_ground_puffs_tick(pool, 2, FxEaseAngle::degrees_of_life);
    EXPECT_EQ(state->prims.size(), 2u);
    EXPECT_EQ(pool[0].life, 0);
    EXPECT_EQ(pool[0].position.y, 0.0f);
    EXPECT_EQ(pool[1].life, 9);
    EXPECT_EQ(pool[1].position.y, 0.0f);
    EXPECT_NEAR(pool[1].position.x, (std::cos(3.14159265 / 10) + 1) / 2, 1e-6);  // eased
}

// A puff of life 7 at age 5, where the two orders of its ease angle part: its
// drift and growth follow the order the module names (worked out apart).
TEST_F(FxGroundBursts, APuffEasesInTheOrderItsModuleNames) {
    struct Case {
        FxEaseAngle form;
        float x, size;
    };
    const Case cases[] = {
        {FxEaseAngle::degrees_of_life, 0x1.818be4p-3f, 1.0f + 0x1.c8261cp-1f},
        {FxEaseAngle::pi_age_over_life, 0x1.818bd8p-3f, 1.0f + 0x1.c8261ap-1f},
    };
    for (const Case& c : cases) {
        FxGroundPuff pool[1] = {puff(7, 0, {0, 50, -50}, {1.0f, 0, 0})};
        pool[0].life = 3;  // age 5 after this tick's step
        pool[0].growth = 1.0f;
        fx_ground_puffs_tick(pool, 1, c.form);
        EXPECT_EQ(pool[0].position.x, c.x);
        EXPECT_EQ(pool[0].size, c.size);
    }
}

TEST_F(FxGroundBursts, APuffsColourWrapsItsShadeAndFadesOverFifteenTicks) {
    // Kind 2's colour is 128 grey; a shade of 130 wraps to 2, not 255.
    FxGroundPuff pool[1] = {puff(16, 2, {0, 50, -50})};
    pool[0].shade = 130;
    pool[0].alpha_add = 127;
    std::vector<FxRgba> colours;
    for (int t = 0; t < 16; ++t) {
        state->prims.clear();
        fx_ground_puffs_tick(pool, 1, FxEaseAngle::degrees_of_life);
        ASSERT_EQ(state->prims.size(), 1u) << t;
        FxRgba c;
        std::memcpy(&c, state->prims[0].bytes + 16, sizeof c);
        colours.push_back(c);
    }
    EXPECT_EQ(colours[0].r, 2);
    EXPECT_EQ(colours[0].a, 15 * (255 >> 4));  // life 15
    EXPECT_EQ(colours[14].a, 255 >> 4);        // life 1
    EXPECT_EQ(colours[15].a, 0);
}

TEST_F(FxGroundBursts, RipplesCapTheirSegmentsAndAgeWithoutDrawing) {
    struct Case {
        int32_t segments;
        size_t quads;
    };
    for (const Case& c : {Case{12, 36}, Case{9, 36}, Case{1, 4}, Case{0, 0}}) {
        FxGroundRing r[1] = {ripple(c.segments, 0.5f)};
        state->prims.clear();
        fx_ground_rings_tick(r, 1);
        EXPECT_EQ(state->prims.size(), c.quads) << c.segments;
        EXPECT_EQ(r[0].radius_a, 11.0f);
        EXPECT_EQ(r[0].life, 4);
    }
    // u runs on by u_step a quad: nine segments a quarter repeat a 0.5 step 18 times.
    FxGroundRing r[1] = {ripple(9, 0.5f)};
    state->prims.clear();
    fx_ground_rings_tick(r, 1);
    FxQuadTexColours last;
    std::memcpy(&last, state->prims.back().bytes, sizeof last);
    EXPECT_EQ(last.v[1].u, 18.0f);
}

}  // namespace

namespace {

// The smaller emitter: two triggers, 60 puffs and three ripples. A ring of
// water fills its three ripples and stops its drops at the pool's end.
TEST(FxGroundBurstSmall, ItsPoolsHoldWhatTheirSizesSay) {
    test_support::TimelineHostState& state = test_support::timeline_host_install();
    state.owner_position = {0.0f, 0.0f, -100.0f};
    auto small = std::make_unique<FxGroundBurstSmall>();
    std::memset(small.get(), 0, sizeof(FxGroundBurstSmall));
    small->mask = test_support::kTimelineHostOwner;
    small->facing = 1.0f;
    small->kind = 2;  // water
    small->trigger_frame[0] = 3, small->style[0] = 2;
    small->trigger_frame[1] = 3, small->style[1] = 2;
    fx_ground_burst_tick(small.get(), 3, FxEaseAngle::degrees_of_life);
    int puffs = 0, rings = 0;
    for (const FxGroundPuff& p : small->puffs) puffs += p.life != 0;
    for (const FxGroundRing& r : small->rings) rings += r.life != 0;
    EXPECT_EQ(puffs, 60);
    EXPECT_EQ(rings, 3);
    test_support::timeline_host_remove();
}

}  // namespace
