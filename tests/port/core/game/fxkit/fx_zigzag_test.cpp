// The zigzags: a path keeps its ends and jitters its inner points by the jag
// (with coinciding ends by the random value itself, up to the game rand's
// 16 bits >> 4 hundredths); a line is four fins a segment, its
// core clear at both ends when asked; the gate and a missing point skip a tick.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_zigzag.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxZigzag : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    FxZigzagPoints points() {
        FxZigzagPoints z{};
        z.life = z.life0 = 10;
        z.count = 4;
        z.point_a = 0;
        z.point_b = 3;
        z.reach = 1.0f;
        z.half_width = 0.5f;
        z.mask = test_support::kTimelineHostOwner;
        z.core = {255, 255, 255, 200};
        z.edge = {255, 0, 0, 0};
        return z;
    }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxZigzag, APathKeepsItsEndsAndJittersItsInnerPoints) {
    const Vec a = {1.0f, 2.0f, 3.0f}, b = {1.0f, 2.0f, 3.0f};
    Vec out[8];
    for (int round = 0; round < 20; ++round) {
        fx_zigzag_path(8, 1.0f, a, b, out);
        EXPECT_EQ(out[0].x, a.x);
        EXPECT_EQ(out[7].z, b.z);
        for (int i = 1; i < 7; ++i) {
            EXPECT_GE(out[i].y, a.y) << i;
            EXPECT_LE(out[i].y, a.y + 40.95f + 1e-4f) << i;
        }
    }
}

TEST_F(FxZigzag, ALineIsFourFinsASegmentWithClearEnds) {
    FxZigzagPoints z = points();
    z.flags = kFxZigzagEndsClear;
    state->prims.clear();
    fx_zigzag_points_tick(&z, 1);
    ASSERT_EQ(state->prims.size(), 3u * 4u);
    FxQuadColours first, last, middle;
    std::memcpy(&first, state->prims.front().bytes, sizeof first);
    std::memcpy(&middle, state->prims[4].bytes, sizeof middle);
    std::memcpy(&last, state->prims.back().bytes, sizeof last);
    EXPECT_EQ(first.v[0].colour.a, 0);
    EXPECT_EQ(first.v[1].colour.a, 200);
    EXPECT_EQ(middle.v[0].colour.a, 200);
    EXPECT_EQ(last.v[1].colour.a, 0);
    EXPECT_EQ(last.v[2].colour.r, 255);
    EXPECT_EQ(z.life, 9);
}

TEST_F(FxZigzag, TheGateAndAMissingPointSkipTheTick) {
    FxZigzagPoints z = points();
    z.gate = 255;  // only a random byte of 255 passes
    int drawn = 0;
    for (int t = 0; t < 8; ++t) {
        state->prims.clear();
        fx_zigzag_points_tick(&z, 1);
        drawn += state->prims.empty() ? 0 : 1;
    }
    EXPECT_LE(drawn, 1);
    z = points();
    state->known_points = 2;  // point 3 has no position
    state->prims.clear();
    fx_zigzag_points_tick(&z, 1);
    EXPECT_TRUE(state->prims.empty());
    EXPECT_EQ(z.life, 9) << "the record ages all the same";
}

}  // namespace
