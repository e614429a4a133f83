// Special attacks that one template builds: z048 is z037 with other looks, a
// ring that starts on frame 20 and later fades, so the two strike on the same
// first tick while z048's bursts run on longer.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kFirstHit = 89;
constexpr int32_t kZ048RingStart = 20;

TEST(EffectSpecialTwins, Z037AndZ048StrikeTogetherAndZ048sRingStartsLater) {
    const test_support::FxBenchRun z037 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 37));
    const test_support::FxBenchRun z048 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 48));
    ASSERT_GT(z048.ticks.size(), z037.ticks.size());
    for (int32_t t = 0; t < kFirstHit; ++t) {
        EXPECT_EQ(z037.ticks[t].result, 0) << "tick " << t;
        EXPECT_EQ(z048.ticks[t].result, 0) << "tick " << t;
    }
    EXPECT_EQ(z037.ticks[kFirstHit].result, 3);
    EXPECT_EQ(z048.ticks[kFirstHit].result, 3);
    // Before frame 20 z048 runs only its header; z037's ring shows from frame 1.
    for (int32_t t = 0; t <= kZ048RingStart; ++t) EXPECT_EQ(z048.ticks[t].prims, 0u) << "tick " << t;
    EXPECT_GT(z037.ticks[kZ048RingStart].prims, 0u);
    EXPECT_GT(z048.ticks[kZ048RingStart + 1].prims, 0u);
}

}  // namespace

namespace {

// z182 is z164 with larger sizes: the same answers and the same number of
// prims on every tick, but other pictures from the first tick on (the
// gathering sparks fly farther).
TEST(EffectSpecialTwins, Z164AndZ182RunOneTimelineInOtherSizes) {
    const test_support::FxBenchRun z164 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 164));
    const test_support::FxBenchRun z182 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 182));
    ASSERT_EQ(z164.ticks.size(), z182.ticks.size());
    EXPECT_EQ(z164.textures, z182.textures);
    EXPECT_EQ(z164.binds, z182.binds);
    for (size_t t = 0; t < z164.ticks.size(); ++t) {
        EXPECT_EQ(z164.ticks[t].result, z182.ticks[t].result) << "tick " << t;
        EXPECT_EQ(z164.ticks[t].prims, z182.ticks[t].prims) << "tick " << t;
        EXPECT_NE(z164.ticks[t].hash, z182.ticks[t].hash) << "tick " << t;
    }
}

}  // namespace
