// The textured walls: the radius holds, then shrinks to nothing on the last
// tick; the top rises every live tick; the last ticks fade; the quads go
// round once with the texture's u span and are queued even behind the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_tex_walls.h"
#include "tests/support/fx_timeline_host.h"

namespace {

FxTexWall wall(uint8_t life, uint8_t hold, float radius) {
    FxTexWall w{};
    w.life = w.life_length = life;
    w.hold = hold;
    w.radius = radius;
    w.segments = 6;
    w.texture = test_support::kTimelineHostTexture;
    w.bottom_colour = {128, 128, 128, 128};
    w.top_colour = {0, 0, 0, 0};
    w.height_growth = 10.0f;
    w.u_span = 5.0f;
    w.pos = {0.0f, 0.0f, -100.0f};
    return w;
}

TEST(FxTexWalls, RadiusHoldsThenShrinksToZeroOnTheLastTick) {
    struct Case {
        uint8_t life_length, hold, life;
        float radius;
    };
    const Case cases[] = {
        {30, 22, 29, 3.0f}, {30, 22, 8, 3.0f}, {30, 22, 7, 2.625f}, {30, 22, 1, 0.375f}, {30, 22, 0, 0.0f},
        // A hold past the life keeps the whole radius; a hold equal to it gives 0 on the last tick.
        {10, 12, 0, 3.0f}, {10, 10, 1, 3.0f}, {10, 10, 0, 0.0f},
    };
    for (const Case& c : cases) {
        FxTexWall w = wall(c.life_length, c.hold, 3.0f);
        w.life = c.life;
        EXPECT_FLOAT_EQ(fx_tex_wall_radius(w), c.radius) << int(c.life_length) << " " << int(c.hold) << " " << int(c.life);
    }
}

class FxTexWallsTick : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<FxQuadTexColours> tick(FxTexWall* w) {
        state->prims.clear();
        fx_tex_walls_tick(w, 1);
        std::vector<FxQuadTexColours> out;
        for (const auto& p : state->prims) {
            FxQuadTexColours q;
            std::memcpy(&q, p.bytes, sizeof q);
            out.push_back(q);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxTexWallsTick, SixSegmentsGoRoundOnceWithTheTextureSpanAndTheTopRising) {
    FxTexWall w = wall(30, 22, 3.0f);
    const auto q = tick(&w);
    ASSERT_EQ(q.size(), 24u);
    EXPECT_FLOAT_EQ(w.height, 10.0f);
    EXPECT_EQ(q[0].head.tag & (1u << 30), 0u) << "depth-tested";
    EXPECT_FLOAT_EQ(q[0].v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(q[23].v[1].u, 5.0f);
    for (const auto& quad : q) {
        EXPECT_FLOAT_EQ(quad.v[0].v, 0.5f);
        EXPECT_FLOAT_EQ(quad.v[2].v, 0.0f);
        EXPECT_EQ(quad.v[0].colour.a, 128);
        EXPECT_EQ(quad.v[2].colour.a, 0);
    }
    // The last quad ends where the first began: the wall is closed.
    EXPECT_NEAR(q[23].v[1].x, q[0].v[0].x, 1e-3f);
    EXPECT_NEAR(q[23].v[1].z, q[0].v[0].z, 1e-3f);
    // Bottom and top corners of a quad stand 10 apart on the screen's up axis.
    EXPECT_NEAR(q[0].v[3].y - q[0].v[0].y, 10.0f, 1e-3f);
}

TEST_F(FxTexWallsTick, TheLastEightTicksFadeUnlessTheWallSaysNot) {
    FxTexWall w = wall(30, 22, 3.0f);
    w.life = 8;
    EXPECT_EQ(tick(&w)[0].v[0].colour.a, 16 * 7);
    w.life = 8;
    w.flags = kFxTexWallNoFade;
    EXPECT_EQ(tick(&w)[0].v[0].colour.a, 128);
}

TEST_F(FxTexWallsTick, DelaysWaitAndNoSegmentsStillAgeAndGrow) {
    FxTexWall w = wall(30, 22, 3.0f);
    w.delay = 2;
    EXPECT_TRUE(tick(&w).empty());
    EXPECT_EQ(w.delay, 1);
    EXPECT_EQ(w.life, 30);
    w.delay = 0;
    w.segments = 0;
    EXPECT_TRUE(tick(&w).empty());
    EXPECT_EQ(w.life, 29);
    EXPECT_FLOAT_EQ(w.height, 10.0f);
}

TEST_F(FxTexWallsTick, AWallBehindTheCameraIsQueuedInItsNegativeBucket) {
    FxTexWall w = wall(30, 22, 3.0f);
    w.pos = {0.0f, 0.0f, 100.0f};
    ASSERT_EQ(tick(&w).size(), 24u);
    for (const auto& p : state->prims) EXPECT_LT(p.bucket, 0);
}

}  // namespace
