// b151's after-images follow the attacker from the first tick until their fade
// ends on frame 172, while the vortex at the target runs to the effect's end.
// A texture gone while it runs leaves its motes queued without it.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::bench_lines::renders;

TEST(PurpleVortexModule, AfterImagesLastUntilTheirFadeEnds) {
    constexpr size_t kLastWarp = 172, kEnd = 200;
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 151));
    ASSERT_EQ(run.ticks.size(), kEnd + 1);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        EXPECT_EQ(renders(run.ticks[t]), t <= kLastWarp) << "tick " << t;
        EXPECT_GT(run.ticks[t].prims, 0u) << "tick " << t << ": the vortex draws on every tick";
    }
}

TEST(PurpleVortexModule, MotesAreQueuedWithoutATextureGoneWhileItRuns) {
    constexpr int32_t kMotes = 1;
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(*effect_module_find(kEffectKindBasic, 151), {kMotes}, 10));
}

}  // namespace
