// b027: a texture gone while it runs leaves the rising motes and their glows
// queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

constexpr int32_t kMotes = 46, kGlows = 18;

TEST(B027OrbShotMotes, MotesAreQueuedWithoutATextureGoneWhileItRuns) {
    const EffectModuleDef& b027 = *effect_module_find(kEffectKindBasic, 27);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(b027, {kMotes}, 10));
    // The orb's sparks show the glows' texture too, queued before the motes: a
    // glow rises over every mote the sprite layer shows.
    const test_support::FxBenchOwnPrims glows = [](const test_support::FxBenchRun& full, size_t t) {
        return test_support::fx_bench_prims_showing(full, t, kMotes);
    };
    EXPECT_TRUE(test_support::fx_bench_queues_own_untextured(b027, kGlows, 10, glows));
}

}  // namespace
