// The seeded strands of z257's and z299's aura, z270's and z299's vortex and
// z269's aura with their texture gone while they run: they are queued without
// it (the prim layer leaves them undrawn), so each tick queues as many prims as
// with it. Every one of them refuses to start without that texture, so it goes
// only after the start.
#include <gtest/gtest.h>

#include <cstdint>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxSeededStrands, StrandsWhoseTextureGoesWhileTheyRunAreQueuedWithoutIt) {
    // Texture 36 is the strands' in each of them.
    const int32_t modules[] = {257, 269, 270, 299};
    for (int32_t id : modules) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, id);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {36}, 1)) << "z" << id;
    }
}

}  // namespace
