// The screen zoom about a world point: the four quads that meet at the point's
// screen image, their picture coordinates pulled in at the screen edges, the
// two colours and their fade, and a point in the camera's plane; the point
// zoom blur pair: which record pictures, copies and lays its layers, its fade
// and its bucket.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "tests/support/fx_timeline_host.h"

namespace {

constexpr FxRgba kCentreColour = {0x80, 0x80, 0x80, 0x70}, kEdge = {0x80, 0x80, 0x80, 0x50};

FxScreenZoomPoint zoom(uint8_t life, uint8_t flags, float inset, Vec centre) {
    FxScreenZoomPoint z{};
    z.life = z.life0 = life;
    z.flags = flags;
    z.blend = 1;
    z.inset = inset;
    z.centre_colour = kCentreColour;
    z.edge_colour = kEdge;
    z.centre = centre;
    return z;
}

class FxScreenZoomPointTest : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<FxQuadTexColours> tick(FxScreenZoomPoint* z) {
        state->prims.clear();
        fx_screen_zoom_point_tick(z);
        std::vector<FxQuadTexColours> out;
        for (const auto& q : state->prims) {
            EXPECT_EQ(q.bucket, 1);
            FxQuadTexColours prim;
            std::memcpy(&prim, q.bytes, sizeof prim);
            out.push_back(prim);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
};

// The camera looks down -z from the origin: a point straight ahead falls on the
// screen's centre, one 100 deep and 10 to the right on x = 63.3.
TEST_F(FxScreenZoomPointTest, FourQuadsMeetAtThePointsScreenImage) {
    FxScreenZoomPoint z = zoom(10, 0, 0.1f, {0.0f, 0.0f, -100.0f});
    auto quads = tick(&z);
    ASSERT_EQ(quads.size(), 4u);
    // Top left: the outer corner samples 0.1 in, the meeting point itself.
    const auto& tl = quads[0].v;
    EXPECT_FLOAT_EQ(tl[0].x, -320.0f);
    EXPECT_FLOAT_EQ(tl[0].u, 0.1f);
    EXPECT_FLOAT_EQ(tl[0].v, 0.1f);
    EXPECT_FLOAT_EQ(tl[2].x, 0.0f);
    EXPECT_FLOAT_EQ(tl[2].u, 0.5f);
    EXPECT_FLOAT_EQ(tl[2].v, 0.5f);
    EXPECT_FLOAT_EQ(tl[2].z, 633.0f);
    // Bottom right: its far corner samples 0.9.
    EXPECT_FLOAT_EQ(quads[3].v[2].x, 320.0f);
    EXPECT_FLOAT_EQ(quads[3].v[2].u, 0.9f);
    // The meeting point takes the centre colour in each quad, the rest the edge colour.
    const int meeting[4] = {2, 3, 1, 0};
    for (int q = 0; q < 4; ++q)
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(quads[q].v[v].colour.a, v == meeting[q] ? kCentreColour.a : kEdge.a) << q << " " << v;

    z = zoom(10, 0, 0.0f, {10.0f, -5.0f, -100.0f});
    quads = tick(&z);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[0].v[2].x, 63.3f);
    EXPECT_FLOAT_EQ(quads[0].v[2].y, 31.65f);
    // Without an inset each corner samples its own screen position.
    EXPECT_FLOAT_EQ(quads[0].v[2].u, (63.3f + 320.0f) / 640.0f);
    EXPECT_FLOAT_EQ(quads[0].v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(quads[1].v[1].u, 1.0f);
}

TEST_F(FxScreenZoomPointTest, TheFadeFlagRampsBothAlphasOverSixteenLives) {
    struct Case {
        uint8_t life, flags, centre_a, edge_a;
    };
    const Case cases[] = {
        {16, kFxZoomPointFades, 15 * 7, 15 * 5},  // life 15 after the tick
        {17, kFxZoomPointFades, kCentreColour.a, kEdge.a},
        {16, 0, kCentreColour.a, kEdge.a},
        {1, kFxZoomPointFades, 0, 0},
    };
    for (const Case& c : cases) {
        FxScreenZoomPoint z = zoom(c.life, c.flags, 0.01f, {0.0f, 0.0f, -50.0f});
        const auto quads = tick(&z);
        ASSERT_EQ(quads.size(), 4u);
        EXPECT_EQ(quads[0].v[2].colour.a, c.centre_a) << int(c.life) << " " << int(c.flags);
        EXPECT_EQ(quads[0].v[0].colour.a, c.edge_a) << int(c.life) << " " << int(c.flags);
    }
}

TEST_F(FxScreenZoomPointTest, APointInTheCameraPlaneOrAWaitingRecordDrawsNothing) {
    FxScreenZoomPoint z = zoom(5, 0, 0.01f, {10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(tick(&z).empty());
    EXPECT_EQ(z.life, 4);  // it still ages

    z = zoom(5, 0, 0.01f, {0.0f, 0.0f, -50.0f});
    z.delay = 1;
    EXPECT_TRUE(tick(&z).empty());
    EXPECT_EQ(z.life, 5);
    EXPECT_EQ(tick(&z).size(), 4u);
    // The last live tick draws; then the record is free.
    z.life = 1;
    EXPECT_EQ(tick(&z).size(), 4u);
    EXPECT_TRUE(tick(&z).empty());
}

FxPointZoomBlur blur(uint8_t life, uint8_t layers, uint8_t flags = 0) {
    FxPointZoomBlur b{};
    b.life = b.life0 = life;
    b.flags = flags;
    b.layer_count = layers;
    b.blend_mode = 1;
    b.mask = test_support::kTimelineHostOwner;
    b.inset = 0.01f;
    b.colour = {0x80, 0x80, 0x80, 0x20};
    b.centre = {0.0f, 0.0f, -100.0f};
    return b;
}

TEST_F(FxScreenZoomPointTest, OnlyTheSecondOfAPointBlurPairCopiesTheScreenAndLaysLayers) {
    FxPointZoomBlur pair[2] = {blur(20, 3), {}};
    state->lines.clear();
    state->prims.clear();
    fx_point_zoom_blur_pair_tick(pair);
    EXPECT_EQ(state->lines, (std::vector<std::string>{"render 7"}));
    EXPECT_TRUE(state->prims.empty());

    pair[0] = {};
    pair[1] = blur(20, 3);
    state->lines.clear();
    fx_point_zoom_blur_pair_tick(pair);
    EXPECT_EQ(state->lines, (std::vector<std::string>{"render 7", "copy and clear"}));
    ASSERT_EQ(state->prims.size(), 12u);
    // Ten buckets behind the point's own.
    EXPECT_EQ(state->prims[0].bucket, 400 - 10);
    FxQuadTexColours last;
    std::memcpy(&last, state->prims[11].bytes, sizeof last);
    EXPECT_FLOAT_EQ(last.v[2].u, 0.98f);  // layer 2's far corner

    // An empty mask: it ages and draws nothing at all.
    pair[1].mask = 0;
    state->lines.clear();
    state->prims.clear();
    fx_point_zoom_blur_pair_tick(pair);
    EXPECT_TRUE(state->lines.empty());
    EXPECT_TRUE(state->prims.empty());
    EXPECT_EQ(pair[1].life, 18);
}

TEST_F(FxScreenZoomPointTest, APointBlurFadesOverItsLastSixteenLivesWhateverItsFlags) {
    FxPointZoomBlur pair[2] = {{}, blur(16, 1, kFxPointBlurBucketZero)};
    state->prims.clear();
    fx_point_zoom_blur_pair_tick(pair);
    ASSERT_EQ(state->prims.size(), 4u);
    EXPECT_EQ(state->prims[0].bucket, 0);
    FxQuadTexColours q;
    std::memcpy(&q, state->prims[0].bytes, sizeof q);
    for (const auto& v : q.v) EXPECT_EQ(v.colour.a, 15 * 2);
}

}  // namespace
