// b105 draws nothing between the inflow's end and the swirl's start, and
// then every streak, started or not, as sixteen strips.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

TEST(B105InflowSwirl, PausesBetweenTheInflowAndTheSwirl) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 105));
    ASSERT_EQ(run.ticks.size(), 231u);
    EXPECT_GT(run.ticks[50].prims, 0u);  // the last motes slide into the attacker
    for (int32_t t : {53, 54, 55}) EXPECT_EQ(run.ticks[t].prims, 0u) << t;
    EXPECT_EQ(run.ticks[56].prims, 64u * 16u);
    EXPECT_EQ(run.ticks[56].quads, 0u);
}

}  // namespace
