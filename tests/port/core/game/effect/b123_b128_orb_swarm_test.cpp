// The orb swarm's modules: their camera shakes follow the ticks' frames (b123's
// fading, b128's steady) and the orb light fades in over four ticks once the
// burst has started.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::interest_y, test_support::bench_lines::light_colour;

// The saved interest is the origin, so the height is the shake's offset.
TEST(OrbSwarm, CameraShakesFollowTheFrames) {
    const test_support::FxBenchRun b128 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 128));
    ASSERT_GT(b128.ticks.size(), 181u);
    const float steady[4] = {3.0f, 0.0f, -3.0f, 0.0f};
    EXPECT_FLOAT_EQ(interest_y(b128.ticks[89]), 0.0f);
    for (int32_t f = 90; f <= 179; ++f) EXPECT_NEAR(interest_y(b128.ticks[f]), steady[f % 4], 1e-6f) << "frame " << f;
    EXPECT_FLOAT_EQ(interest_y(b128.ticks[180]), 0.0f);
    EXPECT_TRUE(std::isnan(interest_y(b128.ticks.back()))) << "the camera is left alone once the orbs end";

    const test_support::FxBenchRun b123 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 123));
    ASSERT_GT(b123.ticks.size(), 176u);
    EXPECT_FLOAT_EQ(interest_y(b123.ticks[124]), 0.0f);
    EXPECT_NEAR(interest_y(b123.ticks[125]), 0.0f, 1e-6f) << "125 is 1 modulo 4: the shake passes level";
    EXPECT_NEAR(interest_y(b123.ticks[126]), -7.84f, 1e-5f);
    EXPECT_NEAR(interest_y(b123.ticks[128]), 7.52f, 1e-5f);
    EXPECT_NEAR(interest_y(b123.ticks[174]), -0.16f, 1e-5f);
    EXPECT_FLOAT_EQ(interest_y(b123.ticks[175]), 0.0f);
}

TEST(OrbSwarm, LightFadesInOnceTheBurstStarts) {
    const test_support::FxBenchRun b128 = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 128));
    ASSERT_GT(b128.ticks.size(), 94u);
    EXPECT_EQ(light_colour(b128.ticks[39], 3), "") << "no light before the orbs";
    EXPECT_EQ(light_colour(b128.ticks[40], 3), "000000ff");
    const char* ramp[] = {"000000ff", "003f08ff", "007f10ff", "00bf18ff", "00ff20ff", "00ff20ff"};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(light_colour(b128.ticks[89 + i], 3), ramp[i]) << "frame " << 89 + i;
}

}  // namespace
