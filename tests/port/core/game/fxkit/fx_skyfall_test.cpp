// The skyfall of b099 and b100 with its trails' texture gone while it runs:
// the trails are queued without it (the prim layer leaves them undrawn), so
// each tick queues as many prims as with it. Both modules refuse to start
// without that texture, so it goes only after the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxSkyfall, TrailsWhoseTextureGoesWhileItRunsAreQueuedWithoutIt) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
        int32_t from_tick;
    };
    // The trails and rays show from tick 10.
    const Case cases[] = {
        {99, {65, 37}, 10},
        {100, {36, 37}, 10},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "b" << c.module;
    }
}

}  // namespace
