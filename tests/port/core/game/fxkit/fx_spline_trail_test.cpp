// The spline's counts, knots and samples, and the trail that draws along two
// splined rails: when it starts to draw, how long its ribbon grows, its pool of
// points, its doubled quads, three-point rails and the width of its band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_spline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "tests/support/fx_timeline_host.h"

namespace {

FxSpline spline(std::vector<Vec> points, int32_t per_span) {
    FxSpline s{};
    s.count = static_cast<int32_t>(points.size());
    s.samples_per_span = per_span;
    for (size_t i = 0; i < points.size() && i < 8; ++i) s.x[i] = points[i].x, s.y[i] = points[i].y, s.z[i] = points[i].z;
    return s;
}

TEST(FxSplineEval, CountsOutOfRangeWriteNothing) {
    struct Case {
        size_t points;
        int32_t per_span;
        int32_t answer;
    };
    for (const Case& c : {Case{2, 4, 0}, Case{9, 4, 0}, Case{3, 7, 0}, Case{3, 0, 1}, Case{3, -2, 1}}) {
        FxSpline s = spline(std::vector<Vec>(c.points, Vec{1, 2, 3}), c.per_span);
        s.count = static_cast<int32_t>(c.points);
        s.samples[0] = {9, 9, 9};
        EXPECT_EQ(fx_spline_eval(&s, FxSplineSum::linear_term_first), c.answer) << c.points << " " << c.per_span;
        EXPECT_EQ(s.samples[0].x, 9.0f);
    }
}

TEST(FxSplineEval, EvenPointsOnALineSampleEvenlyFromTheFirstPointShortOfTheLast) {
    FxSpline s = spline({{0, 0, 0}, {2, 4, 6}, {4, 8, 12}}, 4);
    ASSERT_EQ(fx_spline_eval(&s, FxSplineSum::linear_term_first), 1);
    for (int j = 0; j < 8; ++j) {
        EXPECT_NEAR(s.samples[j].x, 0.5f * j, 1e-5f) << j;
        EXPECT_NEAR(s.samples[j].z, 1.5f * j, 1e-5f) << j;
    }
    EXPECT_EQ(s.samples[0].y, 0.0f);
}

TEST(FxSplineEval, AKinkedPathPassesItsMiddlePointAtItsKnot) {
    // Knots 0, 0.5, 1: the sample at u = 0.5 is the middle point.
    FxSpline s = spline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 2);
    ASSERT_EQ(fx_spline_eval(&s, FxSplineSum::linear_term_first), 1);
    EXPECT_NEAR(s.samples[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(s.samples[2].y, 0.0f, 1e-5f);
    EXPECT_GT(s.samples[1].x, 0.5f);  // the curve bulges past the chord
    // Coinciding points stay finite.
    FxSpline still = spline({{3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {4, 3, 3}}, 6);
    ASSERT_EQ(fx_spline_eval(&still, FxSplineSum::linear_term_first), 1);
    for (int j = 0; j < 18; ++j) EXPECT_TRUE(std::isfinite(still.samples[j].x)) << j;
}

// The samples keep their last bits: the cubic's third-order term is scaled by its
// offset into the span before the division by the span's length. The other order
// moves these two samples by a few units in the last place.
TEST(FxSplineEval, SamplesKeepTheirLastBits) {
    FxSpline s = spline({{-3, 5.5f, 61}, {50, 20, 78}, {6, 4, 6}, {-38, 18.5f, 23}}, 6);
    ASSERT_EQ(fx_spline_eval(&s, FxSplineSum::linear_term_first), 1);
    EXPECT_EQ(s.samples[0].x, -3.0f);
    EXPECT_EQ(s.samples[12].x, 0x1.38548ep+4f);
    EXPECT_EQ(s.samples[12].y, 0x1.31a624p+2f);
    EXPECT_EQ(s.samples[17].z, 0x1.02dcb2p+4f);
}

// The two orders of summing a span's cubic, on a path whose chords (5 and 12)
// have exact roots: the y of these samples, worked out apart in single
// precision in each order, differ in their last bits.
TEST(FxSplineEval, EachModuleFamilySumsTheCubicInItsOwnOrder) {
    struct Case {
        int sample;
        float left_to_right, linear_term_first;
    };
    const Case cases[] = {
        {5, 0x1.f274f4p-1f, 0x1.f274f8p-1f}, {6, 0x1.00aaacp+1f, 0x1.00aaaap+1f}, {7, 0x1.a4d488p+1f, 0x1.a4d48ap+1f},
        {8, 0x1.31e066p+2f, 0x1.31e064p+2f}, {9, 0x1.9c0aaap+2f, 0x1.9c0aa8p+2f},
    };
    const std::vector<Vec> path = {{0, 0, 0}, {3, 0, 4}, {3, 12, 4}};
    FxSpline left = spline(path, 6), grouped = spline(path, 6);
    ASSERT_EQ(fx_spline_eval(&left, FxSplineSum::left_to_right), 1);
    ASSERT_EQ(fx_spline_eval(&grouped, FxSplineSum::linear_term_first), 1);
    for (const Case& c : cases) {
        EXPECT_EQ(left.samples[c.sample].y, c.left_to_right) << c.sample;
        EXPECT_EQ(grouped.samples[c.sample].y, c.linear_term_first) << c.sample;
    }
}

struct TrailWork {
    FxTrail trails[2];
    FxTrailPoint pool[20];
};

class FxTrails : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        work = TrailWork{};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    FxTrail& arm(int k, uint8_t life, uint8_t flags = 0, uint8_t pool_size = 20) {
        FxTrail& t = work.trails[k];
        t = FxTrail{};
        t.life = t.life_total = life;
        t.flags = flags;
        t.texture = test_support::kTimelineHostTexture;
        t.history = 8;
        t.point_1 = 1, t.point_2 = 4, t.point_3 = 7;
        t.mask = test_support::kTimelineHostOwner;
        t.width = 1.0f;
        t.colour_a = {0xFF, 0, 0, 0xFF};
        t.colour_b = {0, 0, 0xFF, 0x80};
        fx_trail_link(&t, work.pool, pool_size);
        return t;
    }
    size_t tick(int count = 1) {
        state->prims.clear();
        fx_trail_tick(work.trails, count, FxSplineSum::linear_term_first);
        return state->prims.size();
    }
    int live_points() const {
        int n = 0;
        for (const FxTrailPoint& p : work.pool) n += p.life != 0;
        return n;
    }

    test_support::TimelineHostState* state = nullptr;
    TrailWork work;
};

TEST_F(FxTrails, ARibbonGrowsFromItsThirdTickAndGivesItsPointsBackAtTheEnd) {
    arm(0, 12);
    std::vector<size_t> quads;
    for (int t = 0; t < 13; ++t) quads.push_back(tick());
    EXPECT_EQ(quads, (std::vector<size_t>{0, 0, 11, 17, 23, 29, 35, 41, 41, 41, 41, 0, 0}));
    EXPECT_EQ(live_points(), 0);
    EXPECT_EQ(work.trails[0].life, 0);
}

TEST_F(FxTrails, DoubledQuadsGoTwiceIntoOneBucket) {
    arm(0, 10, kFxTrailTwice);
    for (int t = 0; t < 2; ++t) tick();
    ASSERT_EQ(tick(), 22u);
    for (size_t i = 0; i < 22; i += 2) {
        EXPECT_EQ(state->prims[i].bucket, state->prims[i + 1].bucket);
        EXPECT_EQ(std::memcmp(state->prims[i].bytes, state->prims[i + 1].bytes, 120), 0);
    }
}

TEST_F(FxTrails, TheBandsWidthAndThreePointRails) {
    // The host's points all stand still: point p at (p, 10, -100). A still trail draws its
    // samples on the points themselves.
    FxTrail& t = arm(0, 10);
    t.width = 0.5f;
    for (int k = 0; k < 2; ++k) tick();
    ASSERT_GT(tick(), 0u);
    FxQuadTexColours q;
    std::memcpy(&q, state->prims[0].bytes, sizeof q);
    EXPECT_FLOAT_EQ(q.v[0].x, 4.0f);  // rail B on point 4
    EXPECT_FLOAT_EQ(q.v[1].x, 2.5f);  // half way to rail A on point 1
    EXPECT_EQ(q.v[1].colour.r, 0xFF);
    EXPECT_EQ(q.v[0].colour.b, 0xFF);

    FxTrail& three = arm(0, 10);
    three.mode = kFxTrailThreePoints;
    for (FxTrailPoint& p : work.pool) p = FxTrailPoint{};
    for (int k = 0; k < 2; ++k) tick();
    ASSERT_GT(tick(), 0u);
    std::memcpy(&q, state->prims[0].bytes, sizeof q);
    EXPECT_FLOAT_EQ(q.v[1].x, 2.5f);  // the midpoint of points 1 and 4
    EXPECT_FLOAT_EQ(q.v[0].x, 7.0f);
}

TEST_F(FxTrails, AFullPoolDropsSamplesAndTheOtherTrailDrawsOn) {
    // Two trails share a pool too small for both: the first holds its rails, the second
    // loses samples and skips its drawing while the first draws.
    arm(0, 30, 0, 10);
    arm(1, 30, 0, 10);
    size_t drawn = 0;
    for (int t = 0; t < 6; ++t) drawn = tick(2);
    EXPECT_EQ(live_points(), 10);
    EXPECT_EQ(drawn, 11u);  // the first trail alone, from the three samples of each rail it could hold
}

}  // namespace
