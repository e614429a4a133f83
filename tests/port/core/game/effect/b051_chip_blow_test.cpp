// b051's flash waits two ticks after the blow and shows for nine; its chips
// fly from the blow, at most eighty of them at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::fx_bench_prims_showing;

using test_support::bench_lines::kUntextured;
constexpr size_t kChipBlow = 28;

uint32_t chips(const test_support::FxBenchRun& run, size_t t) {
    return fx_bench_prims_showing(run, t, 22) + fx_bench_prims_showing(run, t, 23) + fx_bench_prims_showing(run, t, 24);
}

TEST(B051ChipBlow, TheFlashWaitsTwoTicksAndTheChipsFlyFromTheBlow) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 51));
    ASSERT_EQ(run.ticks.size(), 80u);
    EXPECT_EQ(fx_bench_prims_showing(run, kChipBlow + 1, kUntextured), 0u);
    EXPECT_EQ(fx_bench_prims_showing(run, kChipBlow + 2, kUntextured), 36u * 3);
    EXPECT_EQ(fx_bench_prims_showing(run, kChipBlow + 10, kUntextured), 36u * 3);
    EXPECT_EQ(fx_bench_prims_showing(run, kChipBlow + 11, kUntextured), 0u);
    EXPECT_EQ(chips(run, kChipBlow - 1), 0u);
    uint32_t most = 0;
    for (size_t t = kChipBlow; t < run.ticks.size(); ++t) most = std::max(most, chips(run, t));
    EXPECT_GT(most, 40u);
    EXPECT_LE(most, 80u);
    // Every chip waits at most 15 ticks and lives at least 28 unless it lands twice.
    EXPECT_LT(chips(run, run.ticks.size() - 2), most);
}

}  // namespace
