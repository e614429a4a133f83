// b059's sprays open in three waves four ticks apart, each of 26 ticks, and
// its light waits three ticks after the blow.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::fx_bench_prims_showing;

constexpr int32_t kSprayStreakTexture = 38;
constexpr uint32_t kQuadsPerSpray = 35 * 2;
constexpr size_t kSprayBlow = 39;

TEST(B059AimedSprayBlow, TheSpraysOpenInThreeWavesAndTheLightWaits) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 59));
    ASSERT_EQ(run.ticks.size(), 100u);
    const struct {
        size_t tick;
        uint32_t sprays;
    } waves[] = {{kSprayBlow - 1, 0}, {kSprayBlow, 4}, {kSprayBlow + 3, 4}, {kSprayBlow + 4, 8}, {kSprayBlow + 8, 12},
                 {kSprayBlow + 25, 12}, {kSprayBlow + 26, 8}, {kSprayBlow + 34, 0}};
    for (const auto& w : waves)
        EXPECT_EQ(fx_bench_prims_showing(run, w.tick, kSprayStreakTexture), w.sprays * kQuadsPerSpray) << w.tick;
    EXPECT_EQ(run.ticks[kSprayBlow + 2].lights, 0u);
    EXPECT_EQ(run.ticks[kSprayBlow + 3].lights, 1u);
}

}  // namespace
