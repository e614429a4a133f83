// b164's two parts: the shimmer renders the attacker from frame 30 to the
// frame its fade reaches 0, and the whirl draws until its own fade has run out,
// after which the module queues nothing until its cap.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::renders;

TEST(WarpWhirlwindModule, PartsRunFromTheirFramesUntilTheirFadesEnd) {
    constexpr size_t kWarpFirst = 30, kWarpLast = 162, kWhirlFirst = 35, kWhirlLast = 163;
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 164));
    ASSERT_EQ(run.ticks.size(), 180u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        EXPECT_EQ(renders(run.ticks[t]), t >= kWarpFirst && t <= kWarpLast) << "tick " << t;
        const uint32_t warp_prims = renders(run.ticks[t]) ? 10u : 0u;
        if (t < kWhirlFirst || t > kWhirlLast) {
            EXPECT_EQ(run.ticks[t].prims, warp_prims) << "tick " << t;
        }
    }
    // The tube's 32 x 16 bands are drawn twice on every update, also while the rings lie at the foot.
    EXPECT_GE(run.ticks[kWhirlFirst].prims, 1024u + 10u);
}

}  // namespace
