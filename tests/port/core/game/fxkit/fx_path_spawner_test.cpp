// The path spawner and the streak sprays it lays: when copies are placed, how
// many random numbers that costs, how a copy is turned and which bytes it
// reads, and a flat spray.
#include <gtest/gtest.h>

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_path_spawner.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "tests/support/fx_timeline_host.h"
#include "tests/support/game_rand_pin.h"

namespace {

// Runs a path spawner through a whole short life and counts, tick by tick, the pool slots that
// become live and the random numbers drawn. The fixture keeps the pools, the spawner and the
// random bytes in one zeroed block, and arm() has to fill and link the spawner before its first
// tick. The spawner tests never call the spray tick, so the count from placed() adds up over a
// run. The last test leaves the spawner out, ticks one spray directly and reads back the quads it
// queued in the host.
constexpr int32_t kSprays = 30;
constexpr int32_t kNodes = 20;

struct Pools {
    FxStreakSpray sprays[kSprays];
    FxTrailPoint nodes[kNodes];
    FxPathSpawner spawner;
    uint8_t random[256];
};

class FxPathSpawnerTest : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        std::memset(&p, 0, sizeof p);
        // 37 is odd, so the 256 bytes all differ.
        for (int i = 0; i < 256; ++i) p.random[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    void arm(uint8_t life, uint8_t history, uint8_t copies, uint8_t spray_count) {
        FxPathSpawner& s = p.spawner;
        s.life = s.life_total = life;
        s.pattern.life = s.pattern.life_length = 10;
        s.pattern.count = 4;
        s.pattern.length = 1.0f;
        s.pattern.rise = 1.0f;
        s.pattern.half_width = 0.5f;
        fx_streak_spray_link(&s.pattern, p.random);
        fx_path_spawner_link(&s, p.sprays, spray_count, p.nodes, kNodes);
        s.history_length = history;
        s.point = 1;
        s.copies = copies;
        s.mask = test_support::kTimelineHostOwner;
    }
    // A slot is free while its life is 0, so the memset in SetUp leaves an empty pool.
    int32_t placed() const {
        int32_t n = 0;
        for (const FxStreakSpray& e : p.sprays) n += e.life != 0;
        return n;
    }

    test_support::TimelineHostState* state = nullptr;
    Pools p;
};

TEST_F(FxPathSpawnerTest, PlacesARowOnEachLiveTickFromTheThirdToTheOneBeforeItsLast) {
    arm(6, 4, 5, kSprays);
    // Running totals at five copies a row: live ticks 3, 4 and 5 each add a row, and the sixth
    // leaves the 15 as they are.
    const int32_t expected_rows[6] = {0, 0, 5, 10, 15, 15};
    for (int32_t t = 0; t < 6; ++t) {
        const uint32_t draws = test_support::game_rand_draws_of([&] { fx_path_spawner_tick(&p.spawner); });
        EXPECT_EQ(placed(), expected_rows[t]) << "live tick " << t + 1;
        EXPECT_EQ(draws, static_cast<uint32_t>(t >= 2 && t <= 4 ? 5 : 0)) << "live tick " << t + 1;
    }
    EXPECT_EQ(p.spawner.life, 0);
    for (const FxTrailPoint& n : p.nodes) EXPECT_EQ(n.life, 0);

    // Every copy reads the pattern's bytes; a path that stands still turns it by
    // a quarter turn about x and about y.
    const FxStreakSpray& e = p.sprays[0];
    // bytes is an offset from the spray's own address, so a spray copied elsewhere with the same
    // offset would read other memory.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&e) + e.bytes, p.random);
    EXPECT_FLOAT_EQ(e.rot.x, kHalfPi);
    EXPECT_FLOAT_EQ(e.rot.y, kHalfPi);
    EXPECT_FLOAT_EQ(e.rot.z, 0.0f);
    EXPECT_FLOAT_EQ(e.pos.x, 1.0f);
}

TEST_F(FxPathSpawnerTest, AFullPoolOrTooManyCopiesCostNoRandomNumbers) {
    arm(6, 4, 5, 3);
    uint32_t draws = 0;
    for (int32_t t = 0; t < 6; ++t) draws += test_support::game_rand_draws_of([&] { fx_path_spawner_tick(&p.spawner); });
    EXPECT_EQ(placed(), 3);
    // One draw for each copy that gets a slot: the three rows ask for 15, 3 fit, and the other 12
    // draw nothing.
    EXPECT_EQ(draws, 3u);

    // The first run's three sprays are still live here and would be counted again below.
    std::memset(&p.sprays, 0, sizeof p.sprays);
    arm(6, 4, 7, kSprays);  // more samples a span than the spline gives
    draws = 0;
    for (int32_t t = 0; t < 6; ++t) draws += test_support::game_rand_draws_of([&] { fx_path_spawner_tick(&p.spawner); });
    EXPECT_EQ(placed(), 0);
    EXPECT_EQ(draws, 0u);
}

TEST_F(FxPathSpawnerTest, ASprayWithoutRiseLiesFlatInItsOwnPlane) {
    FxStreakSpray& e = p.sprays[0];
    e.life = e.life_length = 10;
    e.count = 6;
    e.length = 2.0f;
    e.rise = 0.0f;
    e.half_width = 0.0f;
    e.pos = {0.0f, 0.0f, -50.0f};
    fx_streak_spray_link(&e, p.random);
    fx_streak_spray_tick(p.sprays, 1);
    // Two quads for each of the 6 streaks; an empty list would let the loop below pass without
    // checking anything.
    ASSERT_EQ(state->prims.size(), 12u);
    for (const auto& queued : state->prims) {
        FxQuadTexColours q;
        std::memcpy(&q, queued.bytes, sizeof q);
        for (const auto& v : q.v) EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    }
}

}  // namespace
