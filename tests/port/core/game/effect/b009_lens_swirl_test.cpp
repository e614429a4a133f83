// b009 needs all five of its textures: a missing one ends it at its start. One
// gone while it runs leaves its sparks queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(B009LensSwirl, AnyMissingTextureEndsItAtTheStart) {
    const EffectModuleDef* b009 = effect_module_find(kEffectKindBasic, 9);
    ASSERT_NE(b009, nullptr);
    for (int32_t missing : {46, 42, 1, 18, 45}) {
        test_support::FxBenchOptions options;
        options.missing_textures = {missing};
        const test_support::FxBenchRun run = test_support::fx_bench_run(*b009, options);
        EXPECT_EQ(run.start_result, 5) << missing;
        EXPECT_TRUE(run.ticks.empty()) << missing;
    }
}

TEST(B009LensSwirl, SparksAreQueuedWithoutATextureGoneWhileItRuns) {
    // The sparks burst from frame 92 and fade out by the end.
    constexpr int32_t kSparks = 18;
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(*effect_module_find(kEffectKindBasic, 9), {kSparks}, 100));
}

}  // namespace
