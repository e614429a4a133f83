// z039: the swirl runs alone from frame 18 to 67, showing its first sprite at
// counter 0; the spray starts on frame 90 but shows from 91;
// puffs and sparks show from the update after the strike begins.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kSwirlAndSpray = 0, kSprayPuffs = 41;

TEST(Z039SwirlSpray, TheSwirlThenTheSprayThenThePuffsShowInTheirOwnStretches) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 39));
    ASSERT_EQ(run.ticks.size(), 203u);
    const auto showing = [&](size_t t, int32_t tex) { return test_support::fx_bench_prims_showing(run, t, tex); };
    for (size_t t = 0; t < 18; ++t) EXPECT_EQ(run.ticks[t].prims, 0u) << t;
    // Swirl sprite 0 shows at counter 0, unlike the spray's and the sparks'.
    EXPECT_EQ(showing(18, kSwirlAndSpray), 1u);
    EXPECT_GT(showing(67, kSwirlAndSpray), 0u);
    for (size_t t = 68; t <= 90; ++t) EXPECT_EQ(run.ticks[t].prims, 0u) << t;
    // One step of 640 brings the first eight, staggered by 85, past 0.
    EXPECT_EQ(showing(91, kSwirlAndSpray), 8u);
    for (size_t t = 0; t <= 123; ++t) EXPECT_EQ(showing(t, kSprayPuffs), 0u) << t;
    // Puff 0, its first spark and the first spark of puff 1.
    EXPECT_EQ(showing(124, kSprayPuffs), 3u);
    // At the end the 24 finished puffs are still drawn, at alpha 0.
    EXPECT_GE(showing(202, kSprayPuffs), 24u);
}

}  // namespace
