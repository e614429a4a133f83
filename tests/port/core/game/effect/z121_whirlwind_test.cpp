// z121: the tube's scrolling layers and the funnel arcs are queued without
// their textures when those go while the whirlwind runs.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(Z121Whirlwind, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 121);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {23, 42, 37, 58, 43, 18}, 30));
}

}  // namespace
