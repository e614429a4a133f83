// z110: the light's colour through the attack: dim at the actor, brightening
// with the orb, full while it travels to the targets and stands there, then
// dimming over the fade to black on the last tick. Sparks, streams and orb
// beams whose textures go while it runs are queued without them.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::bench_lines::light_colour;

TEST(Z110StreamStars, TheLightBrightensByStagesAndDimsOverTheFade) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 110));
    ASSERT_EQ(run.ticks.size(), 173u);
    struct Case {
        size_t frame;
        const char* colour;
    };
    const Case cases[] = {{0, "000103ff"},   {54, "000103ff"},  {55, "040923ff"},  {56, "081143ff"},
                          {57, "0c1963ff"},  {58, "10207fff"},  {60, "10207fff"},  {61, "2040ffff"},
                          {150, "2040ffff"}, {151, "1e3df3ff"}, {171, "000103ff"}, {172, "000000ff"}};
    for (const Case& c : cases) EXPECT_EQ(light_colour(run.ticks[c.frame]), c.colour) << c.frame;
}

TEST(Z110StreamStars, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 110);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {1, 37, 36, 23}, 20));
}

}  // namespace
