// z088: the charge copies the screen once at each of the three sources and once
// after them; from the burst's restart on frame 55 a single copy comes before
// the burst and one after it. The light at the actor rises by stages.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::copies, test_support::bench_lines::light_colour;

TEST(Z088TripleBeam, TheChargeAndTheBurstCopyTheScreenAndTheLightRises) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 88));
    ASSERT_EQ(run.ticks.size(), 201u);
    for (size_t t = 0; t <= 55; ++t) EXPECT_EQ(copies(run.ticks[t]), 4u) << t;
    for (size_t t = 56; t <= 200; ++t) EXPECT_EQ(copies(run.ticks[t]), 2u) << t;
    EXPECT_EQ(light_colour(run.ticks[0]), "00040fff");
    EXPECT_EQ(light_colour(run.ticks[3]), "00103fff");
    EXPECT_EQ(light_colour(run.ticks[50]), "00207fff");
    EXPECT_EQ(light_colour(run.ticks[100]), "0040ffff");
}

}  // namespace
