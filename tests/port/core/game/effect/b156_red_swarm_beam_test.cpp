// b156's light: faint at the attacker's point from the first update on frame
// 10, brightening in steps of 2048 while the spikes grow.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::light_line;

TEST(RedSwarmBeamModule, LightComesUpAtTheAttackersPoint) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 156));
    ASSERT_GT(run.ticks.size(), 50u);
    EXPECT_EQ(light_line(run.ticks[9]), "");
    const Vec p = test_support::fx_bench_owner_point(0);
    char where[64];
    std::snprintf(where, sizeof where, " %.4f %.4f %.4f ", p.x, p.y, p.z);
    struct Case {
        int32_t tick;
        const char* colour;  // FF 80 80 at levels 256, 256, 2304, 4352, 6400
    };
    for (const Case& c : {Case{10, "030202ff"}, Case{46, "030202ff"}, Case{47, "231212ff"}, Case{48, "432222ff"},
                          Case{49, "633232ff"}}) {
        const std::string l = light_line(run.ticks[c.tick]);
        EXPECT_NE(l.find(c.colour), std::string::npos) << "tick " << c.tick << ": " << l;
        EXPECT_NE(l.find(where), std::string::npos) << "tick " << c.tick << ": " << l;
    }
}

}  // namespace
