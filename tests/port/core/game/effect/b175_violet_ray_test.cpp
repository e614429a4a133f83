// b175's schedule: nothing shows for its first 20 ticks, and its rushing
// trails draw from frame 20 until the tick on which the last of them has
// arrived, seven ticks after they stop restarting.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kRayTrailTexture = 38;

TEST(B175VioletRay, TrailsDrawFromFrame20ThroughTheirLastArrivalOnFrame57) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 175));
    ASSERT_EQ(run.ticks.size(), 121u);
    for (size_t frame = 0; frame < run.ticks.size(); ++frame) {
        if (frame < 20) {
            EXPECT_EQ(run.ticks[frame].prims, 0u) << "frame " << frame;
        }
        const bool trails = frame >= 20 && frame <= 57;
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, frame, kRayTrailTexture) > 0, trails) << "frame " << frame;
    }
}

}  // namespace
