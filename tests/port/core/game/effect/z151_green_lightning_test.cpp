// z151: the camera shakes in y over the strike, in steps of four frames, and is
// given its own eye back on every other tick; the green light is on at full
// from the tick after the strike until the bolts stop restarting, alternating
// between the struck point and the actor. Muzzle, blossoms and sparks whose
// textures go while it runs are queued without them.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::FxBenchTick;

std::string line_starting(const FxBenchTick& tick, const std::string& prefix) {
    for (const auto& l : tick.lines) {
        if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    }
    return "";
}

TEST(Z151GreenLightning, TheCameraShakesAndTheLightFlashesOverTheStrike) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 151));
    ASSERT_EQ(run.ticks.size(), 168u);
    // The bench's camera stands at (0, 40, 300).
    struct Eye {
        size_t frame;
        const char* eye;
    };
    const Eye eyes[] = {{77, "0.0000 40.0000 300.0000"}, {78, "0.0000 37.0000 300.0000"}, {79, "0.0000 40.0000 300.0000"},
                        {80, "0.0000 43.0000 300.0000"}, {128, "0.0000 43.0000 300.0000"}, {129, "0.0000 40.0000 300.0000"},
                        {166, "0.0000 40.0000 300.0000"}, {167, ""}};
    for (const Eye& e : eyes) EXPECT_EQ(line_starting(run.ticks[e.frame], "eye 0 "), e.eye) << e.frame;

    const auto colour = [&](size_t t) { return line_starting(run.ticks[t], "light 3 4 ").substr(0, 8); };
    EXPECT_EQ(colour(71), "");
    EXPECT_EQ(colour(78), "000000ff");
    EXPECT_EQ(colour(79), "008000ff");
    EXPECT_EQ(colour(116), "008000ff");
    EXPECT_EQ(colour(117), "000000ff");
    // Odd tick counts light the struck point, even ones the actor.
    const auto where = [&](size_t t) { return line_starting(run.ticks[t], "light 3 4 ").substr(9); };
    EXPECT_NE(where(79), where(80));
    EXPECT_EQ(where(79), where(81));
}

TEST(Z151GreenLightning, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 151);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {5, 40, 45}, 80));
}

}  // namespace
