// b159's blow shakes the camera in use for twelve ticks, the last of which
// puts it back, and lays its strip of beams outwards: every second beam waits
// a tick longer, so two more beams (four fins each) come on every tick.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr size_t kBlow = 37;
constexpr int32_t kUntextured = -1;

size_t lines_starting(const test_support::FxBenchTick& t, const std::string& head) {
    size_t n = 0;
    for (const std::string& l : t.lines) n += l.rfind(head, 0) == 0 ? 1 : 0;
    return n;
}

TEST(B159GroundStrip, TheBlowShakesTheCameraForTwelveTicks) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 159));
    ASSERT_EQ(run.ticks.size(), 95u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const bool shaking = t >= kBlow && t < kBlow + 12;
        EXPECT_EQ(lines_starting(run.ticks[t], "eye -1 "), shaking ? 1u : 0u) << t;
        EXPECT_EQ(lines_starting(run.ticks[t], "interest -1 "), shaking ? 1u : 0u) << t;
    }
}

TEST(B159GroundStrip, TheBeamsLightUpOutwardsTwoEveryTick) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 159));
    ASSERT_EQ(run.ticks.size(), 95u);
    // Beam u waits u / 2 ticks. Frames 39 and 40 start no ray burst (those start every second
    // tick from the blow), so the untextured prims differ by the two new beams alone.
    const uint32_t first = test_support::fx_bench_prims_showing(run, kBlow + 2, kUntextured);
    const uint32_t later = test_support::fx_bench_prims_showing(run, kBlow + 3, kUntextured);
    EXPECT_EQ(later - first, 2u * 4u);
}

}  // namespace
