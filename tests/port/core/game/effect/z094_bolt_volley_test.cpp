// z094: the battle camera shakes up and down from frame 90 to 179, easing from
// frame 150, and stands at the eye and interest it had before the attack on
// every other tick until the end. Sparks, glows and streaks whose textures go
// while it runs are queued without them.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

std::string eye_line(const test_support::FxBenchTick& tick) {
    for (const auto& l : tick.lines) {
        if (l.rfind("eye 0 ", 0) == 0) return l;
    }
    return "";
}

TEST(Z094BoltVolley, TheCameraShakesOverTheStrikeAndStandsStillAroundIt) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 94));
    ASSERT_EQ(run.ticks.size(), 203u);
    // The bench's camera stands at (0, 40, 300).
    struct Case {
        size_t frame;
        const char* eye;
    };
    const Case cases[] = {{0, "eye 0 0.0000 40.0000 300.0000"},   {89, "eye 0 0.0000 40.0000 300.0000"},
                          {90, "eye 0 0.0000 37.0000 300.0000"},  {91, "eye 0 0.0000 40.0000 300.0000"},
                          {92, "eye 0 0.0000 43.0000 300.0000"},  {160, "eye 0 0.0000 42.0000 300.0000"},
                          {180, "eye 0 0.0000 40.0000 300.0000"}, {201, "eye 0 0.0000 40.0000 300.0000"},
                          {202, ""}};
    for (const Case& c : cases) EXPECT_EQ(eye_line(run.ticks[c.frame]), c.eye) << c.frame;
}

TEST(Z094BoltVolley, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 94);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {46, 40, 1, 22, 45}, 30));
}

}  // namespace
