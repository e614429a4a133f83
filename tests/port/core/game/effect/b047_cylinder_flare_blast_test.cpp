// b047 adds two flares a tick round the target from the blow to frame 52, and
// its camera swings from frame 31 and is put back on frame 40.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::fx_bench_prims_showing;

constexpr int32_t kFlareTexture = 58;
constexpr size_t kFlareBlow = 30;

std::vector<std::string> eye_lines(const test_support::FxBenchTick& t) {
    std::vector<std::string> out;
    std::copy_if(t.lines.begin(), t.lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.rfind("eye -1 ", 0) == 0; });
    return out;
}

TEST(B047CylinderFlareBlast, FlaresGatherAfterTheBlowAndTheCameraSwingsAndReturns) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 47));
    ASSERT_EQ(run.ticks.size(), 80u);
    EXPECT_EQ(fx_bench_prims_showing(run, kFlareBlow - 1, kFlareTexture), 0u);
    EXPECT_EQ(fx_bench_prims_showing(run, kFlareBlow, kFlareTexture), 2u);
    EXPECT_EQ(fx_bench_prims_showing(run, kFlareBlow + 9, kFlareTexture), 20u);
    // Each lives 20 ticks: from frame 49 as many go as come.
    EXPECT_EQ(fx_bench_prims_showing(run, 52, kFlareTexture), 40u);
    EXPECT_EQ(fx_bench_prims_showing(run, 53, kFlareTexture), 38u);
    EXPECT_EQ(fx_bench_prims_showing(run, 72, kFlareTexture), 0u);

    EXPECT_TRUE(eye_lines(run.ticks[kFlareBlow]).empty());
    const auto first = eye_lines(run.ticks[kFlareBlow + 1]), back = eye_lines(run.ticks[kFlareBlow + 10]);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(back.size(), 1u);
    // The swing is measured from the bench's eye, where the start found the camera in use.
    EXPECT_EQ(first[0], "eye -1 0.0000 31.6000 300.0000");
    EXPECT_EQ(back[0], "eye -1 0.0000 40.0000 300.0000");
    EXPECT_TRUE(eye_lines(run.ticks[kFlareBlow + 11]).empty());
}

}  // namespace
