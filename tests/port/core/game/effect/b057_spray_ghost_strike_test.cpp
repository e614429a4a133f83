// b057: its afterimages come on frames 39, 43, 47 and 51, the last on the hit
// tick; the spray shows from frame 31 and the blow's columns and sprites from 51.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kSpray = 56, kBlowTexture = 45;

using test_support::bench_lines::ghosts;

TEST(B057SprayGhostStrike, AfterimagesSprayAndBlowComeOnTheirFrames) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 57));
    ASSERT_EQ(run.ticks.size(), 94u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const bool ghost_frame = t == 39 || t == 43 || t == 47 || t == 51;
        EXPECT_EQ(ghosts(run.ticks[t]), ghost_frame ? 1u : 0u) << "frame " << t;
    }
    EXPECT_EQ(run.ticks[51].result, 1);
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, 30, kSpray), 0u);
    EXPECT_GT(test_support::fx_bench_prims_showing(run, 31, kSpray), 0u);
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, 50, kBlowTexture), 0u);
    EXPECT_GE(test_support::fx_bench_prims_showing(run, 51, kBlowTexture), 80u);  // the columns at least
    EXPECT_EQ(run.ticks[93].prims, 0u);
}

}  // namespace
