// z009's fan: its timers start on frame 28, so its first sprites show on 29;
// once they have run out they are still queued (at alpha 0) until the effect ends.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

constexpr int32_t kFlipBook = 46;  // the aura's first layer, the fan and the shells
constexpr int32_t kGlow = 18;      // the aura's second layer and the cores
constexpr uint32_t kAura = 160, kFan = 240;

TEST(Z009LimbSwarm, TheFanComesOnFrame28AndStaysQueuedToTheEnd) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 9));
    ASSERT_EQ(run.ticks.size(), 117u);
    for (size_t t = 0; t <= 28; ++t) {
        // Only the aura, whose two layers show the same sprites.
        EXPECT_LE(test_support::fx_bench_prims_showing(run, t, kFlipBook), kAura) << t;
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kFlipBook),
                  test_support::fx_bench_prims_showing(run, t, kGlow))
            << t;
    }
    EXPECT_GT(test_support::fx_bench_prims_showing(run, 29, kFlipBook),
              test_support::fx_bench_prims_showing(run, 29, kGlow));
    // The aura has run out by frame 107; every fan sprite is still queued.
    for (size_t t = 107; t <= 116; ++t) EXPECT_GE(test_support::fx_bench_prims_showing(run, t, kFlipBook), kFan) << t;
}

// Its start refuses a missing texture, so they go only after it.
TEST(Z009LimbSwarm, SpritesWhoseTexturesGoWhileItRunsAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 9);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {46, 18, 1}, 1));
}

}  // namespace
