// b159's blow shakes the camera in use for twelve ticks, the last of which
// puts it back, and lays its strip of beams outwards: every second beam waits
// a tick longer, so two more beams (four fins each) come on every tick.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr size_t kStripBlow = 37;

using test_support::bench_lines::lines_starting, test_support::bench_lines::kUntextured;

TEST(B159GroundStrip, TheBlowShakesTheCameraForTwelveTicks) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 159));
    ASSERT_EQ(run.ticks.size(), 95u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const bool shaking = t >= kStripBlow && t < kStripBlow + 12;
        EXPECT_EQ(lines_starting(run.ticks[t], "eye -1 "), shaking ? 1u : 0u) << t;
        EXPECT_EQ(lines_starting(run.ticks[t], "interest -1 "), shaking ? 1u : 0u) << t;
    }
}

TEST(B159GroundStrip, TheBeamsLightUpOutwardsTwoEveryTick) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 159));
    ASSERT_EQ(run.ticks.size(), 95u);
    // Beam u waits u / 2 ticks. Frames 39 and 40 start no ray burst (those start every second
    // tick from the blow), so the untextured prims differ by the two new beams alone.
    const uint32_t first = test_support::fx_bench_prims_showing(run, kStripBlow + 2, kUntextured);
    const uint32_t later = test_support::fx_bench_prims_showing(run, kStripBlow + 3, kUntextured);
    EXPECT_EQ(later - first, 2u * 4u);
}

}  // namespace
