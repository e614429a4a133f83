// b084's first update draws nothing yet; the streaks show from the next one,
// and the bursts from the tick after their streaks arrive.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

TEST(B084StreakBurst, DrawsFromTheSecondUpdateAndBurstsAfterTheArrival) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 84));
    ASSERT_GT(run.ticks.size(), 53u);
    EXPECT_EQ(run.ticks[33].prims, 0u);
    EXPECT_EQ(run.ticks[34].prims, 0u);
    EXPECT_GT(run.ticks[35].prims, 0u);
    EXPECT_EQ(run.ticks[35].quads, 0u) << "only streak lines before any arrival";
    EXPECT_EQ(run.ticks[52].quads, 0u) << "the first arrival's bursts are drawn from the next tick";
    EXPECT_GT(run.ticks[53].quads, 0u);
}

}  // namespace
