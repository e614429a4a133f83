// b096's echoes render the attacker's model row and copy and clear the screen
// on every tick until their fade has run out on tick 157; a missing orb
// texture leaves the echoes out altogether, a missing echo texture only the
// dormant record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_work_header.h"
#include "tests/support/fx_bench.h"

namespace {

// The attacker's picture, then the screen's copy that the echoes show.
bool copies_now(const test_support::FxBenchTick& tick) {
    const auto render = std::find(tick.lines.begin(), tick.lines.end(), "render 0");
    return render != tick.lines.end() && std::find(render, tick.lines.end(), "copy and clear") != tick.lines.end();
}

const EffectModuleDef& b096() { return *effect_module_find(kEffectKindBasic, 96); }

// The records' phase words in the work area: the orb's, the echo's, the dormant record's.
const std::vector<uint32_t> kPhaseWords = {840, 2208, 2344};

// What the echoes queue on a tick: the attacker's picture, the screen's copy
// and the ten copies drawn from it.
std::vector<std::string> echo_lines(const test_support::FxBenchTick& tick) {
    constexpr std::ptrdiff_t kLines = 12;
    const auto render = std::find(tick.lines.begin(), tick.lines.end(), "render 0");
    if (render == tick.lines.end()) return {};
    return {render, render + std::min(kLines, tick.lines.end() - render)};
}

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

TEST(B096EchoOrb, AMissingEchoTextureLeavesOnlyTheDormantRecordUnstarted) {
    test_support::FxBenchOptions options;
    options.watched_words = kPhaseWords;
    const test_support::FxBenchRun full = test_support::fx_bench_run(b096(), options);
    options.missing_textures = {23};
    const test_support::FxBenchRun run = test_support::fx_bench_run(b096(), options);
    EXPECT_EQ(run.start_result, 0);
    EXPECT_EQ(full.start_words, (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(run.start_words, (std::vector<uint32_t>{0, 0, kEffectPhaseEnded}));
    ASSERT_EQ(run.ticks.size(), full.ticks.size());
    ASSERT_EQ(echo_lines(run.ticks[0]).size(), 12u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        ASSERT_EQ(echo_lines(run.ticks[t]), echo_lines(full.ticks[t])) << "tick " << t;
        EXPECT_EQ(run.ticks[t].words[1], full.ticks[t].words[1]) << "tick " << t;
    }
}

}  // namespace
