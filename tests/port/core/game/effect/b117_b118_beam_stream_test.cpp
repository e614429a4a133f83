// The beam-and-stream modules: where the beam leaves from, and when the
// stream shows its first sprite.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

struct Case {
    int32_t module;
    int32_t first_beam_tick;
    int32_t actor_point;  // the owner point the beam leaves from
    uint32_t second_tick_sprites;  // lives staggered by 256: as many as one step of life brings out
};

// The light sits on the beam's base: the actor's point raised by 4.
TEST(BeamStreamModules, BeamLeavesFromAboveTheActorsPoint) {
    for (const Case& c : {Case{117, 73, 1, 3}, Case{118, 56, 0, 2}}) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, c.module));
        ASSERT_GT(run.ticks.size(), static_cast<size_t>(c.first_beam_tick)) << c.module;
        const Vec p = test_support::fx_bench_owner_point(c.actor_point);
        char where[64];
        std::snprintf(where, sizeof where, " %.4f %.4f %.4f ", p.x, p.y + 4.0f, p.z);
        bool found = false;
        for (const std::string& l : run.ticks[c.first_beam_tick].lines)
            if (l.rfind("light 3 4 ", 0) == 0) found = l.find(where) != std::string::npos;
        EXPECT_TRUE(found) << c.module;
        EXPECT_EQ(run.ticks[c.first_beam_tick - 1].lights, 0u) << c.module;
        // No sprite is out on the first tick; the first ones leave on the second.
        EXPECT_EQ(run.ticks[0].prims, 0u) << c.module;
        EXPECT_EQ(run.ticks[1].prims, c.second_tick_sprites) << c.module;
    }
}

}  // namespace
