// b045 runs whatever textures it finds: a missing one, from the start or from
// a later tick, leaves the rays, or the blasts and their puffs, queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(B045RaySwarm, SquaresAreQueuedWithoutAMissingTexture) {
    const EffectModuleDef& b045 = *effect_module_find(kEffectKindBasic, 45);
    constexpr int32_t kRays = 40, kBlastsAndPuffs = 41;
    struct Loss {
        int32_t texture, from_tick;
    };
    for (const Loss& loss : {Loss{kRays, -1}, Loss{kBlastsAndPuffs, -1}, Loss{kBlastsAndPuffs, 100}})
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(b045, {loss.texture}, loss.from_tick)) << loss.texture;
}

}  // namespace
