// b096's echoes render the attacker's model row and copy and clear the screen
// on every tick until their fade has run out on tick 157; a missing orb
// texture leaves the echoes out altogether.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

// The attacker's picture, then the screen's copy that the echoes show.
bool copies_now(const test_support::FxBenchTick& tick) {
    const auto render = std::find(tick.lines.begin(), tick.lines.end(), "render 0");
    return render != tick.lines.end() && std::find(render, tick.lines.end(), "copy and clear") != tick.lines.end();
}

const EffectModuleDef& b096() { return *effect_module_find(kEffectKindBasic, 96); }

TEST(B096EchoOrb, EchoesRunUntilTheirFadeEnds) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(b096());
    ASSERT_EQ(run.ticks.size(), 161u);
    EXPECT_TRUE(copies_now(run.ticks[0]));
    EXPECT_TRUE(copies_now(run.ticks[157]));
    EXPECT_FALSE(copies_now(run.ticks[158]));
}

TEST(B096EchoOrb, AMissingOrbTextureLeavesTheEchoesOut) {
    test_support::FxBenchOptions options;
    options.missing_textures = {36};
    const test_support::FxBenchRun run = test_support::fx_bench_run(b096(), options);
    EXPECT_EQ(run.start_result, 0);
    ASSERT_FALSE(run.ticks.empty());
    EXPECT_FALSE(copies_now(run.ticks[0]));
}

}  // namespace
