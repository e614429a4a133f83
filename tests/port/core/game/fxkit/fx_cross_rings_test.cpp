// The cross rings: how many quads a ring takes, that its last segment closes
// on its first exactly, the fade, and a ring that draws nothing but still moves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_cross_rings.h"
#include "tests/support/fx_timeline_host.h"

namespace {

FxCrossRing ring(int32_t quarter_segments) {
    FxCrossRing r{};
    r.life = r.life_total = 22;
    r.quarter_segments = quarter_segments;
    r.radius_speed = 1.5f;
    r.half_width = 1.7f;
    r.centre = {96, 96, 128, 128};
    r.edge = {0, 0, 192, 64};
    r.position = {0.0f, 0.0f, -60.0f};
    r.rotation = {0.5f, 0.3f, 0.0f};
    return r;
}

class FxCrossRings : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<FxQuadColours> tick(FxCrossRing* r) {
        state->prims.clear();
        fx_cross_rings_tick(r, 1);
        std::vector<FxQuadColours> out;
        for (const auto& q : state->prims) {
            FxQuadColours prim;
            std::memcpy(&prim, q.bytes, sizeof prim);
            out.push_back(prim);
        }
        return out;
    }
    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxCrossRings, ARingIsFourQuadsASegmentAndClosesOnItself) {
    for (int32_t n : {9, 12, 2}) {
        FxCrossRing r = ring(n);
        const std::vector<FxQuadColours> q = tick(&r);
        const int32_t segments = 4 * (n < 9 ? n : 9) + 1;
        ASSERT_EQ(q.size(), static_cast<size_t>(4 * segments)) << n;
        EXPECT_FLOAT_EQ(r.radius, 1.5f);
        // The flat strip's first quad of segment 0 and of the closing segment share their edge.
        const FxQuadColours& first = q[0];
        const FxQuadColours& last = q[q.size() - 4];
        for (int c = 0; c < 3; ++c) {
            const float* a = &first.v[0].x;
            const float* b = &last.v[1].x;
            EXPECT_EQ(a[c], b[c]) << n;
            EXPECT_EQ((&first.v[3].x)[c], (&last.v[2].x)[c]) << n;
        }
        // Neighbouring segments share their vertices exactly.
        EXPECT_EQ(q[0].v[1].x, q[4].v[0].x);
        EXPECT_EQ(q[0].v[2].z, q[4].v[3].z);
    }
}

TEST_F(FxCrossRings, TheEdgesAndMiddleFadeOverTheLastSixteenTicks) {
    FxCrossRing r = ring(1);
    r.life = 17;
    std::vector<FxQuadColours> q = tick(&r);
    EXPECT_EQ(q[0].v[0].colour.a, 64);
    EXPECT_EQ(q[0].v[2].colour.a, 128);
    q = tick(&r);
    EXPECT_EQ(q[0].v[0].colour.a, 15 * 4);
    EXPECT_EQ(q[0].v[2].colour.a, 15 * 8);
}

TEST_F(FxCrossRings, ARingWithoutSegmentsStillAgesWidensAndTurns) {
    FxCrossRing r = ring(-1);
    r.velocity = {1.0f, 0.0f, 0.0f};
    r.spin = {0.0f, 0.1f, 0.0f};
    EXPECT_TRUE(tick(&r).empty());
    EXPECT_EQ(r.life, 21);
    EXPECT_FLOAT_EQ(r.radius, 1.5f);
    EXPECT_FLOAT_EQ(r.position.x, 1.0f);
    EXPECT_FLOAT_EQ(r.rotation.y, 0.4f);
}

}  // namespace
