// z132: the beam part copies the screen twice on every tick it runs, and its
// blue light comes up over four ticks after the strike and falls over the
// fade to black on frame 173. Its ribbons are queued without their texture
// when it goes while the effect runs.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::bench_lines::light_colour, test_support::bench_lines::copies;

TEST(Z132VortexStrands, TheBeamCopiesTheScreenAndItsLightRisesAndFalls) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 132));
    ASSERT_EQ(run.ticks.size(), 201u);
    for (size_t t = 0; t < 30; ++t) EXPECT_EQ(copies(run.ticks[t]), 0u) << t;
    for (size_t t = 30; t <= 200; ++t) EXPECT_EQ(copies(run.ticks[t]), 2u) << t;
    struct Case {
        size_t frame;
        const char* colour;
    };
    const Case cases[] = {{29, ""},          {30, "000000ff"},  {80, "000000ff"},  {81, "00083fff"},
                          {84, "0020ffff"},  {151, "0020ffff"}, {152, "001ef3ff"}, {173, "000000ff"}};
    for (const Case& c : cases) EXPECT_EQ(light_colour(run.ticks[c.frame]), c.colour) << c.frame;
}

TEST(Z132VortexStrands, RibbonsWhoseTextureGoesAreQueuedWithoutIt) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 132);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {36}, 40));
}

}  // namespace
