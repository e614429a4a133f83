// b070's impact on the bench's plain ground: the walls show on frames 39 to
// 68, the ripples use the plain ground's texture, and the camera shakes up and
// down from frame 39 and is put back on frame 52.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kWallTexture = 6, kRippleTexture = 8, kWaterRippleTexture = 52;
constexpr size_t kImpactTick = 38;  // frame 39

// The eye's height that a tick set, or NaN when it set none.
float eye_height(const test_support::FxBenchTick& tick) {
    for (const std::string& l : tick.lines) {
        int32_t slot = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (std::sscanf(l.c_str(), "eye %d %f %f %f", &slot, &x, &y, &z) == 4) return y;
    }
    return NAN;
}

TEST(B070GroundPillars, WallsRipplesAndTheShakeFollowTheImpact) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 70));
    ASSERT_EQ(run.ticks.size(), 99u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const bool walls = t >= kImpactTick && t <= kImpactTick + 29;
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kWallTexture), walls ? 96u : 0u) << "tick " << t;
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kWaterRippleTexture), 0u) << "tick " << t;
    }
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, kImpactTick, kRippleTexture), 36u) << "the first ripple";

    const float rest = eye_height(run.ticks[kImpactTick + 13]);
    ASSERT_FALSE(std::isnan(rest)) << "the camera is put back on frame 52";
    const float offsets[] = {-12.0f, 12.0f, -9.6f, 9.6f, -7.68f, 7.68f, -6.144f};
    for (size_t k = 0; k < std::size(offsets); ++k)
        EXPECT_NEAR(eye_height(run.ticks[kImpactTick + k]) - rest, offsets[k], 1e-3f) << "tick " << kImpactTick + k;
    for (size_t t = 0; t < kImpactTick; ++t) EXPECT_TRUE(std::isnan(eye_height(run.ticks[t]))) << "tick " << t;
    for (size_t t = kImpactTick + 14; t < run.ticks.size(); ++t)
        EXPECT_TRUE(std::isnan(eye_height(run.ticks[t]))) << "tick " << t;
}

}  // namespace
