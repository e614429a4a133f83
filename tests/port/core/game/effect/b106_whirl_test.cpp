// b106 needs every texture it asks for, also those nothing draws; one gone
// while it runs leaves its quads queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(B106Whirl, AnyMissingTextureEndsItAtTheStart) {
    const EffectModuleDef* b106 = effect_module_find(kEffectKindBasic, 106);
    ASSERT_NE(b106, nullptr);
    // The tube's, the undrawn spare of the whirl, and the last of the record no tick reads.
    for (int32_t missing : {42, 37, 36}) {
        test_support::FxBenchOptions options;
        options.missing_textures = {missing};
        const test_support::FxBenchRun run = test_support::fx_bench_run(*b106, options);
        EXPECT_EQ(run.start_result, 5) << missing;
        EXPECT_TRUE(run.ticks.empty()) << missing;
    }
}

TEST(B106Whirl, QuadsAreQueuedWithoutATextureGoneWhileItRuns) {
    const EffectModuleDef& b106 = *effect_module_find(kEffectKindBasic, 106);
    // The whirl draws from frame 20; its rings of sprites and debris turn from frame 60.
    constexpr int32_t kTube = 42, kSprites = 1, kFans = 43, kDebris = 18;
    struct Loss {
        int32_t texture, from_tick;
    };
    constexpr int32_t kTicks = 110;
    for (const Loss& loss : {Loss{kTube, 30}, Loss{kFans, 30}, Loss{kSprites, 70}, Loss{kDebris, 70}}) {
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(b106, {loss.texture}, loss.from_tick, kTicks))
            << loss.texture;
    }
}

}  // namespace
