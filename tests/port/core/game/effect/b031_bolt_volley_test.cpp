// b031: a texture gone while it runs leaves the bolts and smoke, or the splash
// points and flames, queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(B031BoltVolley, SquaresAreQueuedWithoutATextureGoneWhileItRuns) {
    const EffectModuleDef& b031 = *effect_module_find(kEffectKindBasic, 31);
    constexpr int32_t kBoltsAndSmoke = 46, kSplashAndFlames = 18;
    // The volley starts at frame 60 and lands about twenty frames later.
    struct Loss {
        int32_t texture, from_tick;
    };
    for (const Loss& loss : {Loss{kBoltsAndSmoke, 70}, Loss{kSplashAndFlames, 70}})
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(b031, {loss.texture}, loss.from_tick)) << loss.texture;
}

}  // namespace
