// The refraction beam as b114 draws it: its light's rise and fall, where the
// screen copy is queued, and what a missing texture leaves out.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::FxBenchRun;
using test_support::bench_lines::light_colour;

constexpr int32_t kFirstUpdate = 20;
constexpr int32_t kFirstGrowing = 61;  // the first update after the main's phase change at 60

const EffectModuleDef& b114() {
    const EffectModuleDef* def = effect_module_find(kEffectKindBasic, 114);
    EXPECT_NE(def, nullptr);
    return *def;
}

bool has_line(const FxBenchRun& run, int32_t tick, const std::string& line) {
    for (const std::string& l : run.ticks[tick].lines)
        if (l == line) return true;
    return false;
}

TEST(B114RefractionBeam, LightRisesInFourUpdatesAndDiesAwayInEight) {
    const FxBenchRun run = test_support::fx_bench_run(b114());
    ASSERT_GT(run.ticks.size(), 80u);
    EXPECT_EQ(light_colour(run.ticks[kFirstUpdate - 1]), "");
    // Levels 1024, 2048, 3072, 4096 of 16384 over (0, 64, 255).
    const char* rising[] = {"00040fff", "00081fff", "000c2fff", "00103fff", "00103fff"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(light_colour(run.ticks[kFirstUpdate + i]), rising[i]) << i;
    // From the first growing update the level falls by 512 a tick: 3584 ... 0, then stays black.
    const char* falling[] = {"000e37ff", "000c2fff", "000a27ff", "00081fff",
                             "000617ff", "00040fff", "000207ff", "000000ff", "000000ff"};
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(light_colour(run.ticks[kFirstGrowing + i]), falling[i]) << i;
    EXPECT_TRUE(has_line(run, kFirstGrowing + 8, "use 3"));
}

TEST(B114RefractionBeam, ScreenCopyIsQueuedBehindTheDeepestTubeQuad) {
    const FxBenchRun run = test_support::fx_bench_run(b114());
    // No tube yet: the deepest depth is 0, less the bias of 10, times 4.
    EXPECT_TRUE(has_line(run, kFirstUpdate, "efb 3 -40"));
    // The first growing update draws before it grows.
    EXPECT_TRUE(has_line(run, kFirstGrowing, "efb 3 -40"));
    // Once the tube is drawn the copy goes behind it.
    EXPECT_FALSE(has_line(run, kFirstGrowing + 1, "efb 3 -40"));
    // The closed beam draws only its bursts again.
    EXPECT_TRUE(has_line(run, static_cast<int32_t>(run.ticks.size()) - 1, "efb 3 -40"));
}

TEST(B114RefractionBeam, MissingSpriteTextureLeavesTheSpritesQueuedWithoutIt) {
    const FxBenchRun full = test_support::fx_bench_run(b114());
    test_support::FxBenchOptions options;
    options.missing_textures = {44};
    const FxBenchRun run = test_support::fx_bench_run(b114(), options);
    ASSERT_EQ(run.ticks.size(), full.ticks.size());
    // Charging shows only ring sprites: each is still queued, only without its texture.
    for (const int32_t tick : {kFirstUpdate + 5, 100}) {
        EXPECT_EQ(run.ticks[tick].quads, full.ticks[tick].quads) << tick;
        EXPECT_NE(run.ticks[tick].hash, full.ticks[tick].hash) << tick;
    }
}

}  // namespace
