// z030's schedule: the gather sparks end on tick 43; the disc shows only
// during its flight (ticks 57 to 71) and the wave ring until it has run out
// on tick 77; the impact copies the screen on every tick it runs. Trio sprites
// and shadowed streams and sprays whose textures go are queued without them.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::fx_bench_prims_showing;
using test_support::bench_lines::kUntextured;
constexpr int32_t kGatherTile = 45, kGatherSet = 40;  // 40 also shows the impact's streams from 70
constexpr uint32_t kDiscQuads = 24, kWavePieces = 16;

uint32_t disc_shot_copies(const test_support::FxBenchRun& run, size_t t) {
    uint32_t n = 0;
    for (const std::string& l : run.ticks[t].lines) n += l.rfind("efb 3 0", 0) == 0 ? 1 : 0;
    return n;
}

TEST(Z030DiscShot, GatherDiscAndWaveShowOnTheirTicks) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 30));
    ASSERT_EQ(run.ticks.size(), 141u);
    EXPECT_GT(fx_bench_prims_showing(run, 20, kGatherTile) + fx_bench_prims_showing(run, 20, kGatherSet), 0u);
    for (size_t t = 44; t < 70; ++t) {
        EXPECT_EQ(fx_bench_prims_showing(run, t, kGatherTile), 0u) << t;
        EXPECT_EQ(fx_bench_prims_showing(run, t, kGatherSet), 0u) << t;
    }
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const uint32_t expected = t >= 57 && t <= 71 ? kDiscQuads + kWavePieces : (t >= 72 && t <= 77 ? kWavePieces : 0u);
        EXPECT_EQ(fx_bench_prims_showing(run, t, kUntextured), expected) << t;
        EXPECT_EQ(disc_shot_copies(run, t), t >= 70 ? 1u : 0u) << t;
    }
}

TEST(Z030DiscShot, TrioAndStreamSpritesWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 30);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {1, 22, 40}, 50));
}

}  // namespace
