// z111: the flow, its spray and its splash are queued without their textures
// when those go while the effect runs.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

// The textures go as the flow starts, while the bloom still shows them too.
TEST(Z111BloomFlow, FlowSpritesWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 111);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {20, 44}, 30));
}

}  // namespace
