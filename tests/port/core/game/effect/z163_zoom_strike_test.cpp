// z163's light, read from its light lines: a faint glow at the actor through
// the first phases, full colour and a travel to the targets' centre with the
// bolts, and the fall at the end; and the blur's layers, whose quads meet at
// the actor's screen point while their outer corners push out by each margin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::bench_lines::LightLine, test_support::bench_lines::light_of, test_support::bench_lines::expect_at;

const test_support::FxBenchRun& plain_run() {
    static const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 163));
    return run;
}

TEST(Z163ZoomStrike, LightGlowsAtTheActorTravelsWithTheBoltsAndFades) {
    const test_support::FxBenchRun& run = plain_run();
    ASSERT_EQ(run.ticks.size(), 223u);
    const Vec actor = test_support::fx_bench_owner_point(0);
    const Vec centre = test_support::fx_bench_target_point(0);

    // Level 256 of 0x4000 until the bolts set off.
    for (size_t t : {0u, 60u, 120u}) {
        EXPECT_EQ(light_of(run.ticks[t]).colour, "000103ff") << t;
        expect_at(light_of(run.ticks[t]), actor, "glow");
    }
    // Full colour from tick 121, already 1408 / 32768 of the way.
    const float f = 1408.0f / 32768.0f;
    const LightLine at121 = light_of(run.ticks[121]);
    EXPECT_EQ(at121.colour, "2040ffff");
    expect_at(at121, {actor.x + (centre.x - actor.x) * f, actor.y + (centre.y - actor.y) * f,
                      actor.z + (centre.z - actor.z) * f},
              "tick 121");
    // 23 updates fall short of 0x8000, the 24th passes it.
    EXPECT_GT(std::fabs(light_of(run.ticks[143]).x - centre.x) + std::fabs(light_of(run.ticks[143]).z - centre.z),
              1e-3f);
    expect_at(light_of(run.ticks[144]), centre, "tick 144");
    expect_at(light_of(run.ticks[200]), centre, "tick 200");
    // Falling by 768 an update from tick 201: 256 left on tick 221, none on the last.
    EXPECT_EQ(light_of(run.ticks[201]).colour, "1e3df3ff");
    EXPECT_EQ(light_of(run.ticks[221]).colour, "000103ff");
    EXPECT_EQ(light_of(run.ticks[222]).colour, "000000ff");
}

TEST(Z163ZoomStrike, QuadsWhoseTexturesGoWhileItRunsAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;
    };
    // Both refuse a missing texture at their start, so the textures go only after it.
    const Case cases[] = {
        {163, {1, 37, 65, 23}},
        {181, {1, 37, 65, 23}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 1)) << "z" << c.module;
    }
}

}  // namespace
