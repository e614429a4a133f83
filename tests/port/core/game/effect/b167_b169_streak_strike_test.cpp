// The double strike's light: each strike re-arms it after a three-tick wait;
// the second one's ramp is put out on the tick whose life comes to 1 and set
// black on the next, and the black light stays until the epilog.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::has_line_starting;

TEST(B167StreakStrike, TheSecondStrikesLightEndsBlack) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 167));
    ASSERT_EQ(run.ticks.size(), 131u);
    // b167's light is 0xFF6020FF: R 0xFF, G 0x20, B 0x60.
    EXPECT_TRUE(has_line_starting(run.ticks[61], "light 3 4 ff2060ff"));
    EXPECT_EQ(run.ticks[69].lights, 0u) << "the second strike's wait";
    EXPECT_TRUE(has_line_starting(run.ticks[72], "light 3 4 ff2060ff"));
    EXPECT_TRUE(has_line_starting(run.ticks[85], "light 3 4 3e0818ff")) << "life 2: (byte >> 3) x 2";
    EXPECT_TRUE(has_line_starting(run.ticks[86], "clear 3"));
    EXPECT_TRUE(has_line_starting(run.ticks[87], "light 3 4 000000ff"));
    for (size_t t = 88; t < run.ticks.size(); ++t) EXPECT_EQ(run.ticks[t].lights, 0u) << t;
    EXPECT_EQ(run.epilog_lines, (std::vector<std::string>{"unuse 3", "clear 3"}));
}

}  // namespace
