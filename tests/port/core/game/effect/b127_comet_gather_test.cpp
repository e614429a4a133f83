// b127: the veil is raised on every tick, the camera shakes on frames 118 to
// 154 with a falling amplitude, and without the comet's textures the start
// still answers 0 while the gathering stays idle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kGlowTexture = 40;
constexpr int32_t kTrailTexture = 18;

// The trace gives four decimals.
using test_support::bench_lines::interest_y;

// The whole line must match, so an "overlay 0" line does not count as raised.
bool raises_veil(const test_support::FxBenchTick& tick) {
    for (const std::string& line : tick.lines) {
        if (line == "overlay 1") return true;
    }
    return false;
}

TEST(CometGather, VeilAndShake) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 127));
    // More than 156 ticks puts back() after tick 155, which still has a level interest, so the NaN
    // check below reads a later tick.
    ASSERT_GT(run.ticks.size(), 156u);
    for (size_t t = 0; t < run.ticks.size(); ++t) EXPECT_TRUE(raises_veil(run.ticks[t])) << "tick " << t;
    EXPECT_FLOAT_EQ(interest_y(run.ticks[117]), 0.0f);
    // The expected heights fit 5 * (155 - frame) / 37, negative on 118, positive on 120 and level
    // on odd frames: frame 120 gives 5 * 35 / 37 = 4.7297.
    EXPECT_NEAR(interest_y(run.ticks[118]), -5.0f, 1e-5f);
    EXPECT_NEAR(interest_y(run.ticks[119]), 0.0f, 1e-6f);
    EXPECT_NEAR(interest_y(run.ticks[120]), 4.7297f, 1e-4f);
    EXPECT_NEAR(interest_y(run.ticks[122]), -4.4595f, 1e-4f);
    EXPECT_FLOAT_EQ(interest_y(run.ticks[155]), 0.0f);
    EXPECT_TRUE(std::isnan(interest_y(run.ticks.back()))) << "the camera is left alone once the comet ends";
}

TEST(CometGather, MissingCometTextureLeavesTheGatheringIdle) {
    test_support::FxBenchOptions options;
    options.missing_textures = {kTrailTexture};
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 127), options);
    EXPECT_EQ(run.start_result, 0);
    // The texture withheld is still listed, as the last entry, so a failed request is recorded and
    // ends the requests.
    EXPECT_EQ(run.textures, (std::vector<int32_t>{5, 41, 1, 22, 45, 18})) << "the gathering's textures are not taken";
    // Without this an empty run would pass the loop unchecked and leave back() undefined.
    ASSERT_GT(run.ticks.size(), 60u);
    for (size_t t = 0; t < run.ticks.size(); ++t) EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kGlowTexture), 0u);
    EXPECT_EQ(run.ticks.back().result, 5);
}

}  // namespace
