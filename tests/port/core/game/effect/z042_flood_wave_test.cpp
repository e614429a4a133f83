// z042: the battle camera's side view, set at the start and on every tick and
// given back at the end, but never moved by a start that cannot run; the
// screen copies around the layers; which layers show in which stage; sheet,
// wave, foam and drops queued without textures that go while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::FxBenchRun;

const EffectModuleDef& z042() { return *effect_module_find(kEffectKindSpecial, 42); }

std::vector<std::string> camera_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l.rfind("eye ", 0) == 0 || l.rfind("interest ", 0) == 0) out.push_back(l);
    }
    return out;
}

std::vector<std::string> copy_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l.rfind("efb ", 0) == 0) out.push_back(l);
    }
    return out;
}

TEST(Z042FloodWave, TheCameraTakesTheSideViewAndGetsItsOwnBackAtTheEnd) {
    const FxBenchRun run = test_support::fx_bench_run(z042());
    ASSERT_EQ(run.ticks.size(), 213u);
    EXPECT_EQ(camera_lines(run.start_lines),
              (std::vector<std::string>{"eye 0 60.0000 30.3000 147.4000", "interest 0 -9.7000 15.0000 4.2000"}));
    // The bench's actor stands at z above 0: the eye looks from the far side.
    const std::vector<std::string> side = {"eye 0 60.0000 50.0000 -147.4000", "interest 0 -9.7000 30.0000 4.2000"};
    for (size_t t = 0; t < 212; ++t) EXPECT_EQ(camera_lines(run.ticks[t].lines), side) << t;
    EXPECT_EQ(camera_lines(run.ticks[212].lines),
              (std::vector<std::string>{side[0], side[1], "eye 0 0.0000 40.0000 300.0000",
                                        "interest 0 0.0000 0.0000 0.0000"}));
}

TEST(Z042FloodWave, AStartWithoutItsTexturesLeavesTheCameraAlone) {
    test_support::FxBenchOptions options;
    options.missing_textures = {44};
    const FxBenchRun run = test_support::fx_bench_run(z042(), options);
    EXPECT_EQ(run.start_result, 5);
    EXPECT_TRUE(run.ticks.empty());
    EXPECT_TRUE(camera_lines(run.start_lines).empty());
}

TEST(Z042FloodWave, LayersAndScreenCopiesFollowTheStages) {
    const FxBenchRun run = test_support::fx_bench_run(z042());
    const std::vector<std::string> calm = {"efb 3 -1", "efb 3 0"};
    const std::vector<std::string> rippling = {"efb 3 -1", "efb 3 0", "efb 3 0"};
    for (size_t t = 0; t <= 145; ++t) EXPECT_EQ(copy_lines(run.ticks[t].lines), calm) << t;
    for (size_t t = 146; t <= 212; ++t) EXPECT_EQ(copy_lines(run.ticks[t].lines), rippling) << t;
    // Sheet and wave alone before the foam runs; every layer in the strike's
    // first stage; then only drops and the ripple's two layers.
    EXPECT_EQ(run.ticks[0].prims, 2u * 256 + 2 * 256);
    EXPECT_EQ(run.ticks[146].prims, 2u * 256 + 2 * 256 + 2 * 17 * 16 + 80 + 2 * 256);
    for (size_t t = 154; t <= 212; ++t) EXPECT_LE(run.ticks[t].prims, 80u + 2 * 256) << t;
}

TEST(Z042FloodWave, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 42);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {21, 44, 18, 40}, 30));
}

}  // namespace
