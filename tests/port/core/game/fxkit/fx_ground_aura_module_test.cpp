// The ground aura's motes of z261 and z273 with their texture gone while they
// run: they are queued without it (the prim layer leaves them undrawn), so each
// tick queues as many prims as with it. Both refuse to start without that
// texture, so it goes only after the start.
#include <gtest/gtest.h>

#include <cstdint>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxGroundAuraModule, MotesWhoseTextureGoesWhileTheyRunAreQueuedWithoutIt) {
    // Texture 45 is the motes' in both, and the particle pair's and z273's streaks' too.
    const int32_t modules[] = {261, 273};
    for (int32_t id : modules) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, id);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {45}, 1)) << "z" << id;
    }
}

}  // namespace
