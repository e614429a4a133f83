// The blast beam modules: what b089 leaves out, and the light's last setting.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::FxBenchRun;

using test_support::bench_lines::run_of;

// Once its streaks have ended, b089 draws only the core (32), two discs (48),
// two bursts of rays (128) and the shock ring (48): no tube and no bands.
TEST(BlastBeamModules, B089DrawsNoTubeAndNoBands) {
    const FxBenchRun b089 = run_of(89);
    const FxBenchRun b087 = run_of(87);
    ASSERT_GT(b089.ticks.size(), 100u);
    EXPECT_EQ(b089.ticks[100].prims, 256u);
    // b087's tube alone adds 256 quads to the same elements.
    EXPECT_GE(b087.ticks[100].prims, 512u);
}

// The light falls by 0x200 on each of the 32 fading updates and is black on the last.
TEST(BlastBeamModules, TheLightIsBlackOnTheLastTick) {
    for (int32_t number : {87, 89}) {
        const FxBenchRun run = run_of(number);
        ASSERT_FALSE(run.ticks.empty());
        std::string colour;
        for (const std::string& l : run.ticks.back().lines)
            if (l.rfind("light 3 4 ", 0) == 0) colour = l.substr(10, 8);
        EXPECT_EQ(colour, "000000ff") << number;
        std::string before;
        for (const std::string& l : run.ticks[run.ticks.size() - 2].lines)
            if (l.rfind("light 3 4 ", 0) == 0) before = l.substr(10, 8);
        EXPECT_NE(before, "000000ff") << number;
    }
}

}  // namespace
