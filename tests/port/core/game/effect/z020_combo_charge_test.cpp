// z020's staging on the bench, whose one acting monster is monster A (model
// 774) on side 0 with no partner: its picture is taken on tick 0 under the
// cut-in camera, it is placed at the arena's centre with its bystander moved
// away on tick 30 and both are put back on tick 410; the overlay is raised from
// 35 to 324.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

bool has(const test_support::FxBenchTick& t, const std::string& line) {
    return std::find(t.lines.begin(), t.lines.end(), line) != t.lines.end();
}

TEST(Z020ComboCharge, StagesItsMonstersAndPutsThemBack) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 20));
    ASSERT_EQ(run.ticks.size(), 429u);
    const test_support::FxBenchTick& first = run.ticks[0];
    EXPECT_EQ(first.prims, 0u);
    for (const char* line : {"camera push 0.5000 19.4000 4.5000 1.7000 20.3000 -8.8000 0 320 0 480 0 640 0 480",
                             "render posed 0 0 21.00", "camera pop", "copy and clear"}) {
        EXPECT_TRUE(has(first, line)) << line;
    }
    // Row r stands at (r, 0, 10 r): A (row 0) goes to x = 20 on side 0, the
    // bystander (row 2, the side's member that does not act) up to 800.
    EXPECT_TRUE(has(run.ticks[30], "place 0 20.0000 0.0000 0.0000"));
    EXPECT_TRUE(has(run.ticks[30], "anim play 0 3"));
    EXPECT_TRUE(has(run.ticks[30], "place 2 2.0000 800.0000 20.0000"));
    EXPECT_TRUE(has(run.ticks[410], "place 0 0.0000 0.0000 0.0000"));
    EXPECT_TRUE(has(run.ticks[410], "place 2 2.0000 0.0000 20.0000"));
    EXPECT_TRUE(has(run.ticks[410], "model camera release"));
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const bool raised = t >= 35 && t <= 324;
        EXPECT_TRUE(has(run.ticks[t], raised ? "overlay 1" : "overlay 0")) << t;
    }
    // From tick 411 only the fading flash is drawn.
    for (size_t t = 411; t < 427; ++t) EXPECT_EQ(run.ticks[t].prims, 1u) << t;
    EXPECT_EQ(run.ticks[427].prims, 0u);
}

}  // namespace
