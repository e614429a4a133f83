// b147's lights: the stream's at the attacker holds a quarter of its level
// until the particles flow, then reaches full in 24 ticks; the impact's second
// light comes with the first arrival.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::light_line;

TEST(PurpleStreamModule, LightsFollowTheStreamAndTheFirstArrival) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 147));
    ASSERT_GT(run.ticks.size(), 76u);
    struct Case {
        int32_t tick;
        const char* colour;  // of FF 20 00 at the stream light's level
    };
    for (const Case& c : {Case{7, "3f0800ff"}, Case{50, "3f0800ff"}, Case{51, "470900ff"}, Case{73, "f71f00ff"},
                          Case{74, "ff2000ff"}}) {
        const std::string l = light_line(run.ticks[c.tick], "3");
        EXPECT_NE(l.find(c.colour), std::string::npos) << "tick " << c.tick << ": " << l;
    }
    EXPECT_EQ(light_line(run.ticks[74], "4"), "");
    EXPECT_NE(light_line(run.ticks[75], "4"), "");
    EXPECT_EQ(run.ticks[75].result, 3);
}

}  // namespace
