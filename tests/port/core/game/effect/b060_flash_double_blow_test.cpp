// b060 strikes twice: each blow's streaks show on its own tick, and its flash
// waits two ticks before it lights the target for nine.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::fx_bench_prims_showing;

using test_support::bench_lines::kUntextured;

TEST(B060FlashDoubleBlow, B060sFlashWaitsTwoTicksAfterEachBlow) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 60));
    ASSERT_EQ(run.ticks.size(), 128u);
    for (size_t blow : {57u, 74u}) {
        EXPECT_EQ(fx_bench_prims_showing(run, blow + 1, kUntextured), 0u) << blow;
        EXPECT_EQ(fx_bench_prims_showing(run, blow + 2, kUntextured), 36u * 3) << blow;
        EXPECT_EQ(fx_bench_prims_showing(run, blow + 10, kUntextured), 36u * 3) << blow;
        EXPECT_EQ(fx_bench_prims_showing(run, blow + 11, kUntextured), 0u) << blow;
        EXPECT_GT(fx_bench_prims_showing(run, blow, 7), 0u) << blow << ": the streaks";
    }
}

}  // namespace
