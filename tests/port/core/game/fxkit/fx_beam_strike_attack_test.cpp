// The beam strike of z164 and z182 with the sparkles' texture gone while it
// runs: the sparkles round the actor are queued without it (the prim layer
// leaves them undrawn), so each tick queues as many prims as with it. Both
// modules refuse to start without that texture, so it goes only after the
// start.
#include <gtest/gtest.h>

#include <cstdint>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxBeamStrikeAttack, SparklesWhoseTextureGoesWhileItRunsAreQueuedWithoutIt) {
    constexpr int32_t kSparkleTexture = 40;  // the head burst's sparks share it
    for (const int32_t module : {164, 182}) {
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(*effect_module_find(kEffectKindSpecial, module),
                                                             {kSparkleTexture}, 10))
            << "z" << module;
    }
}

}  // namespace
