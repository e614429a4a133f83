// b055: the trail shows from its third sample and gives its points back when
// its life runs out; the impact's sprites, columns and rays appear on the hit
// tick; the dust rises on its two frames.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::fx_bench_prims_showing;

constexpr int32_t kTrail = 43, kSprites = 38, kColumns = 45, kDust = 1;
using test_support::bench_lines::kUntextured;

TEST(B055RayStarTrail, EachPartShowsOnItsFrames) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 55));
    ASSERT_EQ(run.ticks.size(), 80u);
    struct Case {
        size_t frame;
        int32_t texture;
        uint32_t prims;
    };
    const Case cases[] = {
        {13, kDust, 0},     {19, kTrail, 0},       {20, kTrail, 22},     {25, kTrail, 82},     {40, kTrail, 82},
        {41, kTrail, 0},    {26, kColumns, 0},     {27, kColumns, 80},   {54, kColumns, 80},   {55, kColumns, 0},
        {26, kSprites, 0},  {50, kSprites, 100},   {26, kUntextured, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fx_bench_prims_showing(run, c.frame, c.texture), c.prims) << c.frame;
    // The dust rises on frame 14, each of its 30 puffs after a wait of up to 7 frames
    // (and again on frame 28); the rays, ring and flash come with the blow.
    EXPECT_EQ(fx_bench_prims_showing(run, 21, kDust), 30u);
    EXPECT_GT(fx_bench_prims_showing(run, 27, kUntextured), 120u);
    EXPECT_EQ(run.ticks[27].result, 1);
    EXPECT_EQ(run.ticks[79].prims, 0u);
}

}  // namespace
