// b059's sprays open in three waves four ticks apart, each of 26 ticks, and
// its light waits three ticks after the blow.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::fx_bench_prims_showing;

constexpr int32_t kStreakTexture = 38;
constexpr uint32_t kQuadsPerSpray = 35 * 2;
constexpr size_t kBlow = 39;

TEST(B059AimedSprayBlow, TheSpraysOpenInThreeWavesAndTheLightWaits) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 59));
    ASSERT_EQ(run.ticks.size(), 100u);
    const struct {
        size_t tick;
        uint32_t sprays;
    } waves[] = {{kBlow - 1, 0}, {kBlow, 4}, {kBlow + 3, 4}, {kBlow + 4, 8}, {kBlow + 8, 12},
                 {kBlow + 25, 12}, {kBlow + 26, 8}, {kBlow + 34, 0}};
    for (const auto& w : waves)
        EXPECT_EQ(fx_bench_prims_showing(run, w.tick, kStreakTexture), w.sprays * kQuadsPerSpray) << w.tick;
    EXPECT_EQ(run.ticks[kBlow + 2].lights, 0u);
    EXPECT_EQ(run.ticks[kBlow + 3].lights, 1u);
}

}  // namespace
