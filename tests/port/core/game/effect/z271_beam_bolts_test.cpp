// z271's light, read from its light lines: a faint glow at the actor, the
// travel towards the targets' centre that breaks off at 43 % when it jumps
// there, and the fall at the end; and its small discs, told from the textured
// bolts and streaks by their untextured quads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

constexpr int32_t kBoltStreakTexture = 36;
// 64 bolts of 10 segments and 32 streaks of 6 on the bench's one target.
constexpr uint32_t kTexturedQuads = 640 + 192;
constexpr uint32_t kSmallDiscQuads = 6 + 12;

using test_support::bench_lines::LightLine, test_support::bench_lines::light_of, test_support::bench_lines::expect_at;

const test_support::FxBenchRun& beam_bolts_run() {
    static const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 271));
    return run;
}

TEST(Z271BeamBolts, LightGlowsAtTheActorTravelsThenJumpsToTheCentreAndFades) {
    const test_support::FxBenchRun& run = beam_bolts_run();
    ASSERT_EQ(run.ticks.size(), 63u);
    const Vec actor = test_support::fx_bench_owner_point(0);
    const Vec centre = test_support::fx_bench_target_point(0);

    // Level 256 of 0x4000 on the first tick.
    expect_at(light_of(run.ticks[0]), actor, "tick 0");
    EXPECT_EQ(light_of(run.ticks[0]).colour, "000103ff");

    // Full level from tick 1; on tick 10 it has come 10 x 1408 / 32768 of the way.
    const float f = 14080.0f / 32768.0f;
    const LightLine at10 = light_of(run.ticks[10]);
    EXPECT_EQ(at10.colour, "2040ffff");
    expect_at(at10, {actor.x + (centre.x - actor.x) * f, actor.y + (centre.y - actor.y) * f,
                     actor.z + (centre.z - actor.z) * f},
              "tick 10");
    expect_at(light_of(run.ticks[11]), centre, "tick 11");
    EXPECT_EQ(light_of(run.ticks[40]).colour, "2040ffff");

    // Falling by 768 a tick from tick 41: 256 left on tick 61, none on the last.
    EXPECT_EQ(light_of(run.ticks[41]).colour, "1e3df3ff");
    EXPECT_EQ(light_of(run.ticks[61]).colour, "000103ff");
    EXPECT_EQ(light_of(run.ticks[62]).colour, "000000ff");
    expect_at(light_of(run.ticks[62]), centre, "tick 62");
}

TEST(Z271BeamBolts, DiscsPopUpInTurnFromTheFirstHitAndRunOutAtTheEnd) {
    const test_support::FxBenchRun& run = beam_bolts_run();
    ASSERT_EQ(run.ticks.size(), 63u);
    struct Case {
        size_t tick;
        uint32_t discs;
    };
    // Disc i starts i x 16384 / 12 behind disc 0, which sets off after tick 11;
    // the twelve are all up by tick 21, and after tick 40 each finishes its
    // cycle and stays out.
    const Case cases[] = {{0, 0}, {10, 0}, {11, 0}, {12, 2}, {13, 3}, {21, 12}, {40, 12}, {51, 0}, {62, 0}};
    for (const Case& c : cases) {
        const test_support::FxBenchTick& t = run.ticks[c.tick];
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, c.tick, kBoltStreakTexture), kTexturedQuads) << "tick " << c.tick;
        EXPECT_EQ(t.quads, kTexturedQuads + kSmallDiscQuads * c.discs) << "tick " << c.tick;
    }
}

TEST(Z271BeamBolts, WithoutTargetsOnlyTheLightRuns) {
    test_support::FxBenchOptions options;
    options.empty_masks = true;
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 271), options);
    ASSERT_EQ(run.ticks.size(), 63u);
    for (const test_support::FxBenchTick& t : run.ticks) {
        EXPECT_EQ(t.quads, 0u);
        EXPECT_EQ(t.lights, 1u);
    }
    EXPECT_EQ(run.ticks.back().result, 5);
}

// Its start refuses a missing texture, so they go only after it: the bolts and the burst's streaks as well.
TEST(Z271BeamBolts, QuadsWhoseTexturesGoWhileItRunsAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 271);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {1, 37, 36, 23}, 1));
}

}  // namespace
