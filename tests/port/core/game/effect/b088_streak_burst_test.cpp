// b088 holds the overlay level at 1 on every tick, and its burst and second
// light start at frame 48.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::has_line_starting;

TEST(B088StreakBurst, HoldsTheOverlayAndLightsTheTargetFromFrame48) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 88));
    ASSERT_GT(run.ticks.size(), 49u);
    for (size_t t = 0; t < run.ticks.size(); ++t) EXPECT_TRUE(has_line_starting(run.ticks[t], "overlay 1")) << t;
    EXPECT_FALSE(has_line_starting(run.ticks[47], "light 4 "));
    EXPECT_TRUE(has_line_starting(run.ticks[48], "light 4 "));
    EXPECT_TRUE(has_line_starting(run.ticks[0], "light 3 "));
}

}  // namespace
