// The flash discs: the centre's and the halo's fades over a life, the blink,
// the segment limit, a disc without segments that still ages, and the fixed and
// lowered buckets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_flash_discs.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "tests/support/fx_timeline_host.h"

namespace {

constexpr uint8_t kTriangleSize = 72;
constexpr uint8_t kQuadSize = 88;

class FxFlashDiscs : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    static FxFlashDisc disc(uint8_t life, uint8_t flags) {
        FxFlashDisc d{};
        d.life = d.full_life = life;
        d.flags = flags;
        d.halo_color = {10, 20, 30, 160};
        d.center_color = {200, 200, 200, 255};
        d.segments = 1;
        d.radius = 2.0f;
        d.halo_width = 1.0f;
        d.pos = {0.0f, 0.0f, -100.0f};
        return d;
    }

    // The prims of one tick, split by kind.
    void tick(FxFlashDisc* d, int32_t count = 1) {
        state->prims.clear();
        fx_flash_discs_tick(d, count);
        fans.clear();
        halos.clear();
        for (const auto& p : state->prims) {
            if (p.bytes[0] == kTriangleSize) {
                FxTriColours t;
                std::memcpy(&t, p.bytes, sizeof t);
                fans.push_back({t, p.bucket});
            } else if (p.bytes[0] == kQuadSize) {
                FxQuadColours q;
                std::memcpy(&q, p.bytes, sizeof q);
                halos.push_back({q, p.bucket});
            }
        }
    }

    template <typename Prim>
    struct Queued {
        Prim prim;
        int32_t bucket;
    };
    test_support::TimelineHostState* state = nullptr;
    std::vector<Queued<FxTriColours>> fans;
    std::vector<Queued<FxQuadColours>> halos;
};

TEST_F(FxFlashDiscs, TheCentreAndTheHaloFadeInAndOutOverALife) {
    struct Case {
        uint8_t full_life, flags;
        int ticks;             // ticks run; the last one is checked
        uint8_t centre, halo;  // the alphas drawn
    };
    const Case cases[] = {
        {30, 0, 1, (255 >> 3) * 1, (160 >> 3) * 1},             // age 1 fades in
        {30, 0, 8, 255, 160},                                    // age 8: full
        {30, 0, 23, (255 >> 3) * 7, (160 >> 3) * 7},             // life 7 fades out first
        {30, 0, 30, 0, 0},                                       // the last draw, life 0
        {40, kFxFlashSlowFadeIn, 20, (255 >> 5) * 20, 160},      // the slow fade-in: the centre only
        {40, kFxFlashNoFade, 40, 255, 160},                      // no fade, even at life 0
        {30, kFxFlashBlink, 10, 255, 160},                       // life 20, even: whole
        {30, kFxFlashBlink | kFxFlashNoFade, 11, 255 >> 1, 160}, // life 19: odd, halved
        {30, kFxFlashBlink, 23, ((255 >> 3) * 7) >> 1, (160 >> 3) * 7},
        {1, 0, 1, 0, 0},  // born with life 1: drawn once at 0
    };
    for (const Case& c : cases) {
        FxFlashDisc d = disc(c.full_life, c.flags);
        for (int t = 0; t < c.ticks; ++t) tick(&d);
        ASSERT_EQ(fans.size(), 4u) << int{c.full_life} << "/" << int{c.flags} << "/" << c.ticks;
        EXPECT_EQ(fans[0].prim.v[0].colour.a, c.centre) << c.ticks << " life " << int{d.life};
        EXPECT_EQ(halos[0].prim.v[2].colour.a, c.halo) << c.ticks;
        EXPECT_EQ(halos[0].prim.v[0].colour.a, 0);
        // Without the rim tint the centre's rim is transparent black.
        EXPECT_EQ(fans[0].prim.v[1].colour.r, 0);
    }
}

TEST_F(FxFlashDiscs, SegmentsAreLimitedToNineAndNoneStillAges) {
    FxFlashDisc d[2] = {disc(10, 0), disc(10, kFxFlashRimTint)};
    d[0].segments = 12;
    d[1].segments = 0;
    d[1].growth = 0.5f;
    d[1].vel = {1.0f, 0.0f, 0.0f};
    tick(d, 2);
    EXPECT_EQ(fans.size(), 36u);
    EXPECT_EQ(halos.size(), 72u);
    EXPECT_EQ(d[1].life, 9);
    EXPECT_EQ(d[1].radius, 2.5f);
    EXPECT_EQ(d[1].pos.x, 1.0f);
    // The fan's first triangle runs from the centre to the inner circle at angle 0 and 10 degrees.
    EXPECT_NEAR(fans[0].prim.v[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(fans[0].prim.v[1].x, 1.0f, 1e-6f);
    EXPECT_NEAR(fans[0].prim.v[1].y, 0.0f, 1e-6f);
    EXPECT_NEAR(fans[0].prim.v[2].y, 0.17364818f, 1e-6f);
}

TEST_F(FxFlashDiscs, TheRimTintAndTheBuckets) {
    struct Case {
        uint8_t flags;
        int32_t halo_bucket, fan_bucket;
    };
    // At depth 100 a prim's own bucket is 400.
    const Case cases[] = {{0, 400, 400},
                          {kFxFlashCentreBehind, 400, 390},
                          {kFxFlashFixedBucket, 1, 1},
                          {kFxFlashFixedBucket | kFxFlashCentreBehind, 1, -9}};
    for (const Case& c : cases) {
        FxFlashDisc d = disc(10, c.flags | kFxFlashRimTint);
        tick(&d);
        ASSERT_FALSE(fans.empty());
        EXPECT_EQ(halos[0].bucket, c.halo_bucket) << int{c.flags};
        EXPECT_EQ(fans[0].bucket, c.fan_bucket) << int{c.flags};
        EXPECT_EQ(fans[0].prim.v[1].colour.r, 10);
        EXPECT_EQ(fans[0].prim.v[1].colour.a, 0);
    }
}

TEST_F(FxFlashDiscs, ADelayWaitsWithoutMovingOrDrawing) {
    FxFlashDisc d = disc(5, 0);
    d.delay = 2;
    d.growth = 1.0f;
    tick(&d);
    tick(&d);
    EXPECT_TRUE(fans.empty());
    EXPECT_EQ(d.radius, 2.0f);
    EXPECT_EQ(d.life, 5);
    tick(&d);
    EXPECT_EQ(fans.size(), 4u);
    EXPECT_EQ(d.life, 4);
}

}  // namespace
