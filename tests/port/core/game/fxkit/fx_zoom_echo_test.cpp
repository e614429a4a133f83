// The zoom echo: which records picture their monster, the screen point and the
// layers' picture coordinates, and the bucket the flags choose.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_zoom_echo.h"
#include "tests/support/fx_timeline_host.h"

namespace {

FxZoomEcho echo(uint8_t layers, uint8_t flags = 0) {
    FxZoomEcho e{};
    e.life = e.life_length = 10;
    e.flags = flags;
    e.layers = layers;
    e.blend = 1;
    e.mask = test_support::kTimelineHostOwner;
    e.zoom_step = 0.01f;
    e.colour = {0x80, 0x80, 0x80, 0x20};
    return e;
}

class FxZoomEchoTest : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        state->owner_position = {0.0f, 0.0f, -100.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<FxQuadTexColours> tick(FxZoomEcho* echoes, int32_t count) {
        state->lines.clear();
        state->prims.clear();
        fx_zoom_echo_tick(echoes, count);
        std::vector<FxQuadTexColours> out;
        for (const auto& q : state->prims) {
            FxQuadTexColours prim;
            std::memcpy(&prim, q.bytes, sizeof prim);
            out.push_back(prim);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxZoomEchoTest, OnlyALiveRecordWithAMonsterPicturesIt) {
    FxZoomEcho e[2] = {echo(2), echo(2)};
    e[0].delay = 1;
    e[1].mask = 0;
    EXPECT_TRUE(tick(e, 2).empty());
    EXPECT_TRUE(state->lines.empty());
    EXPECT_EQ(e[0].delay, 0);
    EXPECT_EQ(e[1].life, 9);  // an empty mask still ages

    // No layers: the picture is still taken and the screen cleared behind it.
    e[0].layers = 0;
    EXPECT_TRUE(tick(e, 1).empty());
    EXPECT_EQ(state->lines, (std::vector<std::string>{"render 7", "copy and clear"}));
}

TEST_F(FxZoomEchoTest, LayersEnlargeThePictureAboutTheMonstersScreenPoint) {
    FxZoomEcho e = echo(16);
    const std::vector<FxQuadTexColours> q = tick(&e, 1);
    ASSERT_EQ(q.size(), 64u);
    // A monster straight ahead stands at the screen's centre: four equal quarters.
    const FxQuadTexColours& first = q[0];
    EXPECT_EQ((first.head.tag >> 16) & 7, 2u);  // screen-space slot
    EXPECT_NE(first.head.tag & 0x40000000u, 0u);
    EXPECT_FLOAT_EQ(first.v[0].x, -320.0f);
    EXPECT_FLOAT_EQ(first.v[2].x, 0.0f);
    EXPECT_FLOAT_EQ(first.v[2].y, 0.0f);
    EXPECT_FLOAT_EQ(first.v[2].u, 0.5f);
    EXPECT_FLOAT_EQ(first.v[2].v, 0.5f);
    EXPECT_FLOAT_EQ(first.v[0].z, 633.0f);
    // The last layer's left edge shows the picture from 0.15 in.
    const FxQuadTexColours& last = q[60];
    EXPECT_FLOAT_EQ(last.v[0].u, 0.15f);
    EXPECT_FLOAT_EQ(q[61].v[1].u, 0.85f);

    // Off the centre: 633 / depth pixels a world unit, y downward.
    state->owner_position = {10.0f, 5.0f, -100.0f};
    e.layers = 1;
    const std::vector<FxQuadTexColours> off = tick(&e, 1);
    ASSERT_EQ(off.size(), 4u);
    EXPECT_FLOAT_EQ(off[0].v[2].x, 63.3f);
    EXPECT_FLOAT_EQ(off[0].v[2].y, -31.65f);
    EXPECT_FLOAT_EQ(off[0].v[2].u, (63.3f + 320.0f) / 640.0f);
}

TEST_F(FxZoomEchoTest, TheFlagsChooseTheBucket) {
    struct Case {
        uint8_t flags;
        int32_t bucket;
    };
    for (const Case c : {Case{0x00, 390}, Case{0x01, 410}, Case{0x80, 0}, Case{0x81, 0}, Case{0x02, 2},
                         Case{0x82, 2}}) {
        FxZoomEcho e = echo(1, c.flags);
        tick(&e, 1);
        ASSERT_EQ(state->prims.size(), 4u);
        EXPECT_EQ(state->prims[0].bucket, c.bucket) << int(c.flags);
    }
}

TEST_F(FxZoomEchoTest, AMonsterBehindTheCameraGivesNoLayers) {
    state->owner_position = {0.0f, 0.0f, 5.0f};
    FxZoomEcho e = echo(4);
    EXPECT_TRUE(tick(&e, 1).empty());
    EXPECT_EQ(state->lines.size(), 2u);
}

}  // namespace
