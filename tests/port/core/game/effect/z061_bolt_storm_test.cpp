// z061: the light's colour through the attack, and the gathering streaks,
// which run from frame 10 until they have all arrived on frame 48.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::FxBenchRun;

constexpr int32_t kStreakTexture = 38;

const FxBenchRun& storm_run() {
    static const FxBenchRun r = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 61));
    return r;
}

std::string storm_light_colour(size_t t) {
    for (const auto& l : storm_run().ticks[t].lines) {
        if (l.rfind("light 3 4 ", 0) == 0) return l.substr(10, 8);
    }
    return "";
}

TEST(Z061BoltStorm, TheLightRisesByStagesAndFadesToBlack) {
    struct Case {
        size_t frame;
        const char* colour;
    };
    const Case cases[] = {{14, ""},          {15, "00040fff"}, {18, "00103fff"}, {51, "00185fff"},
                          {63, "00207fff"},  {79, "0040ffff"}, {123, "003ef7ff"}, {153, "000207ff"},
                          {154, "000000ff"}, {170, "000000ff"}};
    for (const Case& c : cases) EXPECT_EQ(storm_light_colour(c.frame), c.colour) << c.frame;
}

TEST(Z061BoltStorm, TheStreaksGatherFromFrame10UntilAllHaveArrived) {
    const auto streaks = [](size_t t) { return test_support::fx_bench_prims_showing(storm_run(), t, kStreakTexture); };
    for (size_t t = 0; t < 10; ++t) EXPECT_EQ(streaks(t), 0u) << t;
    EXPECT_GT(streaks(20), 0u);
    EXPECT_GT(streaks(47), 0u);
    for (size_t t = 49; t < storm_run().ticks.size(); ++t) EXPECT_EQ(streaks(t), 0u) << t;
}

// Its start refuses a missing texture, so they go only after it: the bursts and the orb as well.
TEST(Z061BoltStorm, QuadsWhoseTexturesGoWhileItRunsAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 61);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {49, 37, 2, 38}, 1));
}

}  // namespace
