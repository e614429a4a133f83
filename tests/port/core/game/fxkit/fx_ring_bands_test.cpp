// The ring bands: a half ring draws half the segments of a whole one, the tilt
// turns the band's plane about its y axis, and the fades follow the flags.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_ring_bands.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxRingBands : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        b = FxRingBand{};
        b.life = b.life0 = 20;
        b.quarter_segments = 1;
        b.radius_inner = 1.0f;
        b.radius_outer = 2.0f;
        b.colour_inner = {255, 255, 255, 128};
        b.colour_outer = {255, 255, 255, 255};
        b.blend = 1;
        b.position = {0.0f, 0.0f, -100.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<FxQuadTexColours> tick() {
        state->prims.clear();
        fx_ring_band_tick(&b, 1);
        std::vector<FxQuadTexColours> out;
        for (const auto& p : state->prims) {
            FxQuadTexColours q;
            std::memcpy(&q, p.bytes, sizeof q);
            out.push_back(q);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxRingBand b;
};

TEST_F(FxRingBands, AHalfRingDrawsHalfTheSegmentsAndTheTiltTurnsItsPlane) {
    auto q = tick();
    ASSERT_EQ(q.size(), 4u);
    b.flags = kFxBandHalf;
    b.tilt = 90.0f;
    b.v_span = 2.0f;
    q = tick();
    ASSERT_EQ(q.size(), 2u);
    // Angle 0 at radius 2 lies along x untilted, along z tilted a quarter turn.
    EXPECT_NEAR(q[0].v[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(q[0].v[1].z + 100.0f, 2.0f, 1e-5f);
    EXPECT_NEAR(q[0].v[2].y, 2.0f, 1e-5f);  // angle 90 stands up whatever the tilt
    EXPECT_EQ(q[1].v[3].v, 3.0f) << "v runs from 1 over the band's v span of 2";
    b.quarter_segments = 0;
    EXPECT_TRUE(tick().empty());
}

TEST_F(FxRingBands, TheFadesFollowTheFlags) {
    const struct {
        uint8_t flags;
        uint8_t life_after;
        uint8_t outer_alpha;
    } cases[] = {
        {0, 7, (255 >> 3) * 7},
        {0, 8, 255},
        {kFxBandShortFade, 3, (255 >> 2) * 3},
        {kFxBandShortFade, 4, 255},
        {kFxBandNoFade, 0, 255},
    };
    for (const auto& c : cases) {
        SetUp();
        b.flags = c.flags;
        b.life = static_cast<uint8_t>(c.life_after + 1);
        const auto q = tick();
        ASSERT_EQ(q.size(), 4u);
        EXPECT_EQ(q[0].v[1].colour.a, c.outer_alpha) << int{c.flags} << " " << int{c.life_after};
    }
}

}  // namespace
