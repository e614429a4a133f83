// The charged shot of b026 and b040 with a texture gone while it runs: its
// haze, streaks and core are queued without it (the prim layer leaves them
// undrawn), so each tick queues as many prims as with it. Both modules refuse
// to start without these textures, so they go only after the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxChargeShot, PiecesWhoseTextureGoesWhileItRunsAreQueuedWithoutIt) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
        int32_t from_tick;
    };
    // Haze 1, sphere 37, streaks 36, core 57; the haze shows from tick 13, the core from 32.
    const Case cases[] = {
        {26, {1, 37, 36, 57}, 10},
        {40, {1, 37, 36, 57}, 10},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "b" << c.module;
    }
}

}  // namespace
