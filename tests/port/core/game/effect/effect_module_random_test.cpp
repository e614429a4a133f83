// The generator each effect module draws from: the timeline modules draw from
// the game's `rand` alone, as many numbers on each call as their descriptions
// list, and the part-based modules from neither. No module moves the battle
// rules' generator, so an effect never shifts a battle's later rolls.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/port/core/game/effect/effect_contracts.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::FxBenchOptions;
using test_support::FxBenchRun;
using test_support::FxContract;

// The timeline modules: the basic attacks b014 to b180 that drive their events
// from a frame counter, and the special attacks z008 to z180 built alike.
const std::set<std::string> kTimelineModules = {
    "b014", "b039", "b041", "b044", "b047", "b049", "b050", "b051", "b052", "b053", "b054", "b055", "b056",
    "b057", "b058", "b059", "b060", "b061", "b062", "b063", "b064", "b065", "b066", "b067", "b068", "b069",
    "b070", "b071", "b072", "b074", "b075", "b076", "b077", "b080", "b081", "b083", "b086", "b090", "b094",
    "b095", "b097", "b103", "b104", "b108", "b109", "b111", "b112", "b113", "b120", "b131", "b138", "b143",
    "b144", "b145", "b148", "b154", "b155", "b159", "b160", "b161", "b165", "b166", "b167", "b168", "b169",
    "b174", "b176", "b177", "b180", "z008", "z098", "z162", "z168", "z175", "z180",
};

// The draws the contract states for tick `t`; none where it leaves them to earlier draws.
std::optional<uint32_t> stated_draws(const FxContract& c, int32_t t) {
    if (t >= c.rand_free.first && t <= c.rand_free.last) return std::nullopt;
    uint32_t draws = c.rand_per_tick;
    for (const test_support::FxRandTick& r : c.rand_ticks)
        if (r.tick == t) draws = r.draws;
    return draws;
}

TEST(EffectModuleRandom, TimelineModulesDrawFromRandAloneAndPartBasedModulesFromNeither) {
    std::set<std::string> timeline_seen;
    for (const FxContract& c : test_support::effect_contracts()) {
        const std::string name = c.module;
        const bool timeline = kTimelineModules.count(name) != 0;
        if (timeline) timeline_seen.insert(name);
        const int32_t kind = name[0] == 'z' ? kEffectKindSpecial : kEffectKindBasic;
        const EffectModuleDef* module = effect_module_find(kind, std::stoi(name.substr(1)));
        ASSERT_NE(module, nullptr) << name;
        FxBenchOptions options;
        options.write_lines = false;
        const FxBenchRun run = test_support::fx_bench_run(*module, options);

        EXPECT_EQ(run.start_sbl_rand_draws, 0u) << name << " start";
        // A timeline start fills its 256 random bytes first; a part-based module draws nothing.
        EXPECT_EQ(run.start_rand_draws, timeline ? c.rand_per_start : 0u) << name << " start";
        if (timeline) {
            EXPECT_GE(run.start_rand_draws, 256u) << name;
        }
        for (size_t t = 0; t < run.ticks.size(); ++t) {
            const int32_t tick = static_cast<int32_t>(t);
            EXPECT_EQ(run.ticks[t].sbl_rand_draws, 0u) << name << " tick " << t;
            if (!timeline) {
                EXPECT_EQ(run.ticks[t].rand_draws, 0u) << name << " tick " << t;
            } else if (const std::optional<uint32_t> draws = stated_draws(c, tick)) {
                EXPECT_EQ(run.ticks[t].rand_draws, *draws) << name << " tick " << t;
            }
        }
    }
    // Every timeline module has its contract, so none goes unchecked.
    EXPECT_EQ(timeline_seen, kTimelineModules);
}

}  // namespace
