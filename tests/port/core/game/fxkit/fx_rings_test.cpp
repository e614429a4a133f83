// The camera-facing rings: segment counts, fades in and out, the slow disc,
// blink and flicker, and the buckets of rings drawn on top.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "tests/support/fx_timeline_host.h"
#include "tests/support/game_rand_pin.h"

namespace {

// The expected numbers below rest on these values: the inner radius is 10 - 4 = 6, and both
// alphas, 240 and 192, divide by 8 without a remainder.
FxRing ring(uint8_t life, uint8_t flags = 0, int32_t segments = 9) {
    FxRing r{};
    r.life = life;
    r.life0 = life;
    r.flags = flags;
    r.band = {0xFF, 0x80, 0x40, 0xF0};
    r.centre = {0x20, 0x20, 0x20, 0xC0};
    r.segments = segments;
    r.radius = 10.0f;
    r.width = 4.0f;
    r.position = {0.0f, 0.0f, -100.0f};
    return r;
}

// The buckets keep the queue order across both kinds of prim, which the split into quads and tris
// loses.
struct Drawn {
    std::vector<FxQuadColours> quads;
    std::vector<FxTriColours> tris;
    std::vector<int32_t> buckets;
};

class FxRings : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    Drawn tick(FxRing* rings, int32_t count) {
        // The host collects prims from tick to tick, so they are cleared first and the result
        // holds one tick's alone.
        state->prims.clear();
        fx_ring_pool_tick(rings, count);
        Drawn d;
        for (const auto& q : state->prims) {
            GfxPrim head;
            std::memcpy(&head, q.bytes, sizeof head);
            // The two kinds are copied out as different types, so the low byte of the tag has to
            // decide which one the bytes hold.
            if ((head.tag & 0xFF) == (kFxTriColoursTag & 0xFF)) {
                FxTriColours t;
                std::memcpy(&t, q.bytes, sizeof t);
                d.tris.push_back(t);
            } else {
                FxQuadColours c;
                std::memcpy(&c, q.bytes, sizeof c);
                d.quads.push_back(c);
            }
            d.buckets.push_back(q.bucket);
        }
        return d;
    }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxRings, SegmentsAreCappedAtNineAQuarterAndNoneDrawNothing) {
    struct Case {
        int32_t segments;
        size_t per_kind;
    };
    // A segment count is per quarter turn: 9 make 36 slices of one triangle and two quads each,
    // and 12 is cut to 9.
    for (const Case& c : {Case{12, 36}, Case{9, 36}, Case{1, 4}, Case{0, 0}, Case{-3, 0}}) {
        FxRing r[1] = {ring(10, 0, c.segments)};
        const Drawn d = tick(r, 1);
        EXPECT_EQ(d.tris.size(), c.per_kind) << c.segments;
        EXPECT_EQ(d.quads.size(), 2 * c.per_kind) << c.segments;
        EXPECT_EQ(r[0].life, 9);  // it ages all the same
    }
    // A diamond: the first slice's rim runs from angle 0 to a quarter turn of the inner radius 6.
    FxRing r[1] = {ring(10, 0, 1)};
    const FxTriColours t = tick(r, 1).tris.at(0);
    EXPECT_FLOAT_EQ(t.v[1].x, 6.0f);
    EXPECT_NEAR(t.v[2].x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(t.v[2].y, 6.0f);
    EXPECT_EQ(t.v[0].z, -100.0f);
}

TEST_F(FxRings, AlphasRiseOverSevenTicksHoldAndFallOverTheLastEight) {
    FxRing r[1] = {ring(32)};
    std::vector<int> band, centre;
    // Each tick ages the ring before drawing it, so a life of 32 is drawn at lives 31 to 0, the
    // last with alpha 0, and the 33rd tick draws nothing.
    for (int t = 0; t < 33; ++t) {
        const Drawn d = tick(r, 1);
        if (d.tris.empty()) continue;
        band.push_back(d.quads[0].v[2].colour.a);
        centre.push_back(d.tris[0].v[0].colour.a);
        EXPECT_EQ(d.quads[0].v[0].colour.a, 0);  // the band's edge is clear
    }
    ASSERT_EQ(band.size(), 32u);
    const int b = 0xF0 >> 3, c = 0xC0 >> 3;
    for (int e = 1; e <= 7; ++e) EXPECT_EQ(band[e - 1], b * e) << e;
    EXPECT_EQ(band[7], 0xF0);
    EXPECT_EQ(centre[7], 0xC0);
    // Entry 0 was drawn at life 31, so the entry for a given life sits at index 31 - life.
    for (int life = 7; life >= 0; --life) {
        EXPECT_EQ(band[31 - life], b * life) << life;
        EXPECT_EQ(centre[31 - life], c * life) << life;
    }
}

TEST_F(FxRings, TheSlowDiscFadesInOverThirtyTwoTicks) {
    // The disc's step is 192 >> 5 = 6, so tick 16 gives 96. A life of 60 keeps the closing fade,
    // which starts at life 7, out of these ticks.
    FxRing r[1] = {ring(60, kFxRingSlowDisc)};
    std::vector<int> centre;
    for (int t = 0; t < 16; ++t) centre.push_back(tick(r, 1).tris.at(0).v[0].colour.a);
    EXPECT_EQ(centre[15], (0xC0 >> 5) * 16);
    EXPECT_EQ(centre[0], 0xC0 >> 5);
}

TEST_F(FxRings, AFlashOnTopFadesIntoBucketOne) {
    FxRing r[2] = {ring(9, kFxRingOnTop), {}};
    r[0].delay = 2;
    r[0].width = 0.0f;
    EXPECT_TRUE(tick(r, 2).buckets.empty());
    EXPECT_TRUE(tick(r, 2).buckets.empty());
    std::vector<int> centre;
    for (int t = 0; t < 10; ++t) {
        const Drawn d = tick(r, 2);
        if (d.tris.empty()) continue;
        centre.push_back(d.tris[0].v[0].colour.a);
        for (int32_t b : d.buckets) ASSERT_EQ(b, 1);
    }
    // The first drawn tick has life 8 and is one step faded in, 24. From life 7 on the fade out
    // decides, 7 x 24 = 168, where the fade in would give only 48.
    EXPECT_EQ(centre, (std::vector<int>{24, 168, 144, 120, 96, 72, 48, 24, 0}));

    // With the disc nearer too, the disc goes to -9 and the band stays at 1.
    FxRing n[1] = {ring(9, kFxRingOnTop | kFxRingDiscNearer)};
    const Drawn d = tick(n, 1);
    // Each slice queues its two band quads and then its disc triangle, so every third prim is the
    // disc's.
    for (size_t i = 0; i < d.buckets.size(); ++i) EXPECT_EQ(d.buckets[i], i % 3 == 2 ? -9 : 1);
}

TEST_F(FxRings, BlinkHalvesTheCentreOnOddLivesAndTheRimTakesTheBandsTint) {
    // With the fade off, the first tick already has full alphas, so 0x60 is the blink's half of
    // 0xC0 alone; the fade in would give 24 at this age.
    FxRing r[1] = {ring(30, kFxRingBlink | kFxRingTintedRim | kFxRingNoFade)};
    const Drawn odd = tick(r, 1);  // life 29
    EXPECT_EQ(odd.tris[0].v[0].colour.a, 0x60);
    EXPECT_EQ(odd.quads[0].v[2].colour.a, 0xF0);
    EXPECT_EQ(odd.tris[0].v[1].colour.r, 0xFF);
    EXPECT_EQ(odd.tris[0].v[1].colour.a, 0);
    EXPECT_EQ(tick(r, 1).tris[0].v[0].colour.a, 0xC0);
}

TEST_F(FxRings, AFlickeringRingDrawsOneRandomNumberEachLiveTick) {
    auto draws = [](FxRing* r, int32_t n) {
        const test_support::GameRandPin own(99);
        return test_support::game_rand_draws_of([&] { fx_ring_pool_tick(r, n); });
    };
    FxRing behind = ring(5, kFxRingFlicker);
    behind.position.z = 50.0f;
    FxRing waiting = ring(5, kFxRingFlicker);
    waiting.delay = 3;
    FxRing pool[4] = {behind, ring(5, kFxRingFlicker, 0), waiting, FxRing{}};
    pool[3].flags = kFxRingFlicker;
    // The two numbers belong to the ring behind the camera and the one without segments: being
    // live counts, not being seen. The waiting ring and the one with life 0 take none, despite
    // their flag.
    EXPECT_EQ(draws(pool, 4), 2u);
}

}  // namespace
