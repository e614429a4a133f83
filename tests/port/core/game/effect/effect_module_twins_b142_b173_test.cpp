// Modules that draw one part with other values: their traces agree wherever
// the values do not show.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

test_support::FxBenchRun run_of(int32_t number) {
    return test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, number));
}

// b146's ripple is b073's wave shot in purple with other textures, started 8
// frames later: both gather first and are done before the first ring, and hit
// from their 28th ring update; until b073 stops its rings they queue alike.
TEST(EffectModuleTwins, B073AndB146RunTheirRingsAlike) {
    constexpr int32_t kB073Rings = 37, kB146Rings = 45, kAlikeUpdates = 44, kFirstHitUpdate = 28;
    const test_support::FxBenchRun b073 = run_of(73), b146 = run_of(146);
    ASSERT_GT(b073.ticks.size(), static_cast<size_t>(kB073Rings + kAlikeUpdates));
    ASSERT_GT(b146.ticks.size(), static_cast<size_t>(kB146Rings + kAlikeUpdates));
    for (int32_t n = 0; n < kAlikeUpdates; ++n) {
        const test_support::FxBenchTick& a = b073.ticks[kB073Rings + n];
        const test_support::FxBenchTick& b = b146.ticks[kB146Rings + n];
        EXPECT_EQ(a.prims, b.prims) << "update " << n;
        EXPECT_EQ(a.result, b.result) << "update " << n;
        if (a.prims > 0) EXPECT_NE(a.hash, b.hash) << "update " << n << ": the colours differ";
    }
    EXPECT_EQ(b146.ticks[kB146Rings + kFirstHitUpdate].result, 3);
    EXPECT_EQ(b146.ticks[kB146Rings + kFirstHitUpdate - 1].result, 0);
}

}  // namespace
