// The ray fan (its rays' growth from their bytes, their wrapping entries and
// their two quads meeting at the centre) and the tilted rings (their segment
// cap, their delay and their fade).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_crossed_ray_fan.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxFanTilt : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    template <typename Prim>
    std::vector<Prim> queued() const {
        std::vector<Prim> out;
        for (const auto& q : state->prims) {
            Prim p;
            std::memcpy(&p, q.bytes, sizeof p);
            out.push_back(p);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxFanTilt, FanRaysGrowFromTheirBytesAndMeetAtTheCentre) {
    struct Work {
        FxCrossedRayFan fan;
        uint8_t bytes[256];
    } w{};
    w.bytes[251] = 255, w.bytes[252] = 0;  // ray 0: full x
    w.bytes[253] = 0, w.bytes[254] = 0;
    w.bytes[255] = 0, w.bytes[0] = 255;    // and full -z, read past the wrap
    FxCrossedRayFan& f = w.fan;
    f.life = f.total = 24;
    f.ray_count = 2;
    f.first_index = 251;
    f.length = 1.5f;
    f.tip_size = 0.0f;
    f.blend = 1;
    f.tip_colour = {255, 255, 255, 255};
    f.position = {0.0f, 0.0f, -100.0f};
    fx_crossed_ray_fan_link(&f, w.bytes);
    std::vector<FxQuadTexColours> last;
    for (int t = 0; t < 24; ++t) {
        state->prims.clear();
        fx_crossed_ray_fan_tick(&f);
        last = queued<FxQuadTexColours>();
    }
    ASSERT_EQ(last.size(), 4u);
    EXPECT_NEAR(last[0].v[0].x, 36.0f, 1e-3f);  // 24 ticks x 1.5 x 255 / 255
    EXPECT_NEAR(last[0].v[0].z, -136.0f, 1e-3f);
    EXPECT_EQ(last[0].v[2].z, -100.0f);  // the centre
    EXPECT_EQ(last[0].v[3].x, 0.0f);
    EXPECT_EQ(last[0].v[0].colour.a, 0);  // faded out on its last tick
    EXPECT_EQ(state->prims[0].bucket, 400);
    EXPECT_EQ(state->prims[3].bucket, 400);
}

TEST_F(FxFanTilt, TiltedRingsCapTheirSegmentsWaitAndFade) {
    struct Case {
        int32_t segments;
        size_t quads;
    };
    for (const Case& c : {Case{9, 36}, Case{20, 36}, Case{3, 12}, Case{0, 0}}) {
        FxTiltRing r{};
        r.life = r.total = 10;
        r.delay = 1;
        r.segments = c.segments;
        r.growth_a = 2.0f, r.growth_b = 1.0f;
        r.colour_a = {255, 255, 255, 0x80};
        r.position = {0.0f, 0.0f, -100.0f};
        state->prims.clear();
        fx_tilt_rings_tick(&r, 1);
        EXPECT_TRUE(state->prims.empty());
        fx_tilt_rings_tick(&r, 1);
        EXPECT_EQ(state->prims.size(), c.quads) << c.segments;
        EXPECT_EQ(r.radius_a, 2.0f);
    }
    FxTiltRing r{};
    r.life = r.total = 8;
    r.segments = 1;
    r.colour_a = {255, 255, 255, 0x80};
    r.radius_a = 10.0f;
    r.position = {0.0f, 0.0f, -100.0f};
    fx_tilt_rings_tick(&r, 1);
    const auto quads = queued<FxQuadColours>();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].v[0].colour.a, 7 * (0x80 >> 3));  // life 7
    EXPECT_FLOAT_EQ(quads[0].v[0].x, 10.0f);
    EXPECT_NEAR(quads[0].v[1].z, -90.0f, 1e-4f);  // a quarter turn on, in the ring's plane
}

}  // namespace
