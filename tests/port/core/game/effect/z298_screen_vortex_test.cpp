// z298 with its textures gone while it runs: its sparks and spikes are queued
// without them (the prim layer leaves them undrawn), so each tick queues as
// many prims as with them. Its start refuses a missing texture, so they go only
// after it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(Z298ScreenVortex, QuadsWhoseTexturesGoWhileItRunsAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 298);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {23, 37, 40, 45}, 1));
}

}  // namespace
