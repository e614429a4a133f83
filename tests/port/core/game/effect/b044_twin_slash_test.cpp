// b044's light waits three ticks after each impact and shines for fourteen;
// the first impact's light is out before the second arms it again.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

TEST(B044TwinSlash, EachImpactsLightWaitsThreeTicks) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 44));
    ASSERT_EQ(run.ticks.size(), 98u);
    for (size_t impact : {29u, 48u}) {
        EXPECT_EQ(run.ticks[impact].result, 1) << impact;
        for (size_t t = impact; t < impact + 3; ++t) EXPECT_EQ(run.ticks[t].lights, 0u) << t;
        for (size_t t = impact + 3; t < impact + 17; ++t) EXPECT_EQ(run.ticks[t].lights, 1u) << t;
        EXPECT_EQ(run.ticks[impact + 17].lights, 0u) << impact;
    }
}

}  // namespace
