// b049 and b050 hang the same beam of motes: each of its eight groups takes one
// mote a tick until all eight of its motes are alive, b049's drawing its blue
// and alpha besides (nine draws a mote to b050's seven).
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

TEST(MoteBeam, EveryGroupTakesAMoteATickUntilItIsFull) {
    const struct {
        int32_t module;
        uint32_t draws_a_mote;
    } beams[] = {{49, 9}, {50, 7}};
    for (const auto& beam : beams) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, beam.module));
        for (size_t t = 0; t < 8; ++t) EXPECT_EQ(run.ticks[t].rand_draws, 8 * beam.draws_a_mote) << beam.module << " " << t;
        // Full groups from the ninth tick: no mote runs out before its sixteen ticks.
        for (size_t t = 8; t < 14; ++t) EXPECT_EQ(run.ticks[t].rand_draws, 0u) << beam.module << " " << t;
    }
}

}  // namespace
