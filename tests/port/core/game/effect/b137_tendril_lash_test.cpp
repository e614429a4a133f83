// b137's bolts walk over the attacker's joints one table pair a tick, and are
// drawn on every tick to the end; its tendrils draw from frame 25 on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kBoltTexture = 17, kTendrilTexture = 36;

std::vector<std::string> binds(const test_support::FxBenchTick& tick) {
    std::vector<std::string> out;
    for (const std::string& l : tick.lines)
        if (l.rfind("bind ", 0) == 0) out.push_back(l);
    return out;
}

TEST(B137TendrilLash, BoltsWalkThroughTheJointPairsAndRepeatAfter21Ticks) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 137));
    ASSERT_GT(run.ticks.size(), 22u);
    // Tick 0 walks from 119: pairs 14, 10, 6, 2, 19 and 15.
    const std::vector<std::string> first = {
        "bind owner 1 62",  "bind owner 2 11",  "bind owner 3 58",  "bind owner 4 61",
        "bind owner 5 36",  "bind owner 6 39",  "bind owner 7 16",  "bind owner 8 19",
        "bind owner 9 62",  "bind owner 10 36", "bind owner 11 62", "bind owner 12 16"};
    EXPECT_EQ(binds(run.ticks[0]), first);
    EXPECT_NE(binds(run.ticks[1]), first);
    EXPECT_EQ(binds(run.ticks[21]), first);
}

TEST(B137TendrilLash, BoltsDrawEveryTickAndTendrilsFromFrame25) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 137));
    ASSERT_EQ(run.ticks.size(), 170u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kBoltTexture), 6u * 24u) << "tick " << t;
        const uint32_t strips = t >= 25 ? 12u * 16u : 0u;
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kTendrilTexture), strips) << "tick " << t;
    }
    // The ending tick clears the hit: it answers finished, the one before it still hits.
    EXPECT_EQ(run.ticks[run.ticks.size() - 2].result, kEffectAnswerHit);
}

}  // namespace
