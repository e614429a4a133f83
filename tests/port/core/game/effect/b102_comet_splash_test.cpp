// b102's comet shows from the tick after it may move; held drops are still
// drawn, clear, until the end.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

TEST(B102CometSplash, CometShowsFromTick61AndHeldDropsStayDrawn) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 102));
    ASSERT_EQ(run.ticks.size(), 239u);
    EXPECT_EQ(run.ticks[60].prims, 0u);
    EXPECT_GT(run.ticks[61].prims, 0u);
    // Once the fade holds them, the 24 drops are drawn on every tick to the end.
    for (size_t t = 170; t < run.ticks.size(); ++t) EXPECT_GE(run.ticks[t].prims, 24u) << t;
}

}  // namespace
