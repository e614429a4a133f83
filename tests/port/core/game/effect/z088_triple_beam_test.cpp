// z088: the charge copies the screen once at each of the three sources and once
// after them; from the burst's restart on frame 55 a single copy comes before
// the burst and one after it. The light at the actor rises by stages. The
// beams' tubes and rays, and the burst that takes its textures again on frame
// 55, are queued without textures that go while it runs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::bench_lines::copies, test_support::bench_lines::light_colour;

TEST(Z088TripleBeam, TheChargeAndTheBurstCopyTheScreenAndTheLightRises) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 88));
    ASSERT_EQ(run.ticks.size(), 201u);
    for (size_t t = 0; t <= 55; ++t) EXPECT_EQ(copies(run.ticks[t]), 4u) << t;
    for (size_t t = 56; t <= 200; ++t) EXPECT_EQ(copies(run.ticks[t]), 2u) << t;
    EXPECT_EQ(light_colour(run.ticks[0]), "00040fff");
    EXPECT_EQ(light_colour(run.ticks[3]), "00103fff");
    EXPECT_EQ(light_colour(run.ticks[50]), "00207fff");
    EXPECT_EQ(light_colour(run.ticks[100]), "0040ffff");
}

TEST(Z088TripleBeam, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    struct Case {
        std::set<int32_t> textures;
        int32_t from_tick;
    };
    const Case cases[] = {{{49, 37}, 40}, {{2, 45, 40, 1, 36}, 50}};
    const EffectModuleDef& z088 = *effect_module_find(kEffectKindSpecial, 88);
    for (const Case& c : cases) {
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(z088, c.textures, c.from_tick)) << c.from_tick;
    }
}

}  // namespace
