// z069: the ripple arcs are drawn from the first tick, still at rest; the drops
// only once they run in (frame 22); the spray and the blobs once the spout
// rises (frame 52); the sheet and the spout with their refracting twins always;
// all of them queued without textures that go while it runs.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

constexpr int32_t kArcs = 43, kDroplets = 58, kBlobs = 18;
constexpr uint32_t kArcQuads = 16 * 8, kSheetAndSpout = 2 * 256 + 2 * 192;

TEST(Z069WaterSpout, EachLayerShowsFromItsOwnStage) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 69));
    ASSERT_EQ(run.ticks.size(), 300u);
    const auto showing = [&](size_t t, int32_t tex) { return test_support::fx_bench_prims_showing(run, t, tex); };
    EXPECT_EQ(run.ticks[0].prims, kSheetAndSpout + kArcQuads);
    for (size_t t = 0; t < run.ticks.size(); ++t) EXPECT_EQ(showing(t, kArcs), kArcQuads) << t;
    // The drops first move on the update after the switch of frame 20.
    for (size_t t = 0; t <= 21; ++t) EXPECT_EQ(showing(t, kDroplets) + showing(t, kBlobs), 0u) << t;
    EXPECT_GT(showing(22, kDroplets), 0u);
    // Drops only, every second one with its glow, until the spout rises after frame 50.
    for (size_t t = 22; t <= 51; ++t) EXPECT_LE(showing(t, kBlobs), (showing(t, kDroplets) + 1) / 2) << t;
    EXPECT_GT(run.ticks[52].prims, run.ticks[51].prims);
}

TEST(Z069WaterSpout, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 69);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {21, 37, 58, 43, 18}, 30));
}

}  // namespace
