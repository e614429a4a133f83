// The fin beams: four fins along the beam, queued whatever their depth, into the
// beam's own bucket when asked, fading over their last three ticks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_fin_beams.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxFins : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        beam = FxFinBeam{};
        beam.life = beam.full_life = 4;
        beam.half_width = 1.0f;
        beam.rim_color = {10, 10, 10, 100};
        beam.axis_color = {20, 20, 20, 200};
        beam.start = {0.0f, 0.0f, -50.0f};
        beam.end = {0.0f, 10.0f, -50.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<test_support::TimelineQueued> tick() {
        state->prims.clear();
        fx_fin_beams_tick(&beam, 1);
        return state->prims;
    }

    test_support::TimelineHostState* state = nullptr;
    FxFinBeam beam;
};

TEST_F(FxFins, FourFinsAlongTheBeamFadingOverTheLastTicks) {
    // Life 3, 2, 1, 0 after each tick's decrease: (a >> 2) x life.
    const uint8_t axis[4] = {150, 100, 50, 0};
    for (int t = 0; t < 4; ++t) {
        const auto prims = tick();
        ASSERT_EQ(prims.size(), 4u);
        FxQuadTexColours q;
        std::memcpy(&q, prims[0].bytes, sizeof q);
        EXPECT_EQ(q.v[0].colour.a, axis[t]);
        EXPECT_EQ(q.v[2].colour.a, static_cast<uint8_t>((100 >> 2) * (3 - t)));
        // Vertex 0 on the near centre, vertex 1 on the far one.
        EXPECT_NEAR(q.v[0].y, 0.0f, 1e-5f);
        EXPECT_NEAR(q.v[1].y, 10.0f, 1e-4f);
        // By each fin's mean depth: 50 give or take the half width, times 4.
        for (const auto& p : prims) EXPECT_NEAR(p.bucket, 200, 4);
    }
    EXPECT_TRUE(tick().empty());
}

TEST_F(FxFins, AnOwnBucketAndABeamBehindTheCameraAreStillQueued) {
    beam.flags = kFxFinOwnBucket | kFxFinNoFade;
    beam.bucket = 7;
    beam.start.z = beam.end.z = 50.0f;  // behind the camera
    beam.end = beam.start;               // and of length 0
    const auto prims = tick();
    ASSERT_EQ(prims.size(), 4u);
    for (const auto& p : prims) EXPECT_EQ(p.bucket, 7);
}

}  // namespace
