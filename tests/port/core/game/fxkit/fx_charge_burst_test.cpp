// The charge burst of b048 and b082 with its textures gone while it runs: its
// gathering and raining streaks and its sphere are queued without them (the
// prim layer leaves them undrawn), so each tick queues as many prims as with
// them. Both modules refuse to start without these textures, so they go only
// after the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxChargeBurst, StreaksWhoseTextureGoesWhileItRunsAreQueuedWithoutIt) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
        int32_t from_tick;
    };
    // b048 draws from tick 20; b082's arcs share texture 37 and queue theirs as well.
    const Case cases[] = {
        {48, {37, 36}, 20},
        {82, {37, 36}, 10},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "b" << c.module;
    }
}

}  // namespace
