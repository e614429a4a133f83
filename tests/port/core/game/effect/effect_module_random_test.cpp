// The generator each effect module draws from: the timeline modules draw from
// the game's `rand` alone, as many numbers on each call as their descriptions
// list, and the part-based modules from neither. No module moves the battle
// rules' generator, so an effect never shifts a battle's later rolls.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

const EffectModuleDef* named_module(const std::string& name) {
    const int32_t kind = name[0] == 'z' ? kEffectKindSpecial : kEffectKindBasic;
    return effect_module_find(kind, std::stoi(name.substr(1)));
}

TEST(EffectModuleRandom, TimelineModulesDrawFromRandAloneAndPartBasedModulesFromNeither) {
    std::set<std::string> timeline_seen;
    for (const FxContract& c : test_support::effect_contracts()) {
        const std::string name = c.module;
        const bool timeline = kTimelineModules.count(name) != 0;
        if (timeline) timeline_seen.insert(name);
        const EffectModuleDef* module = named_module(name);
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

// On the shore the ground throws water: a splash drop draws five numbers where
// a dust puff draws six, and the modules that throw droplets of their own draw
// five for each (b120's points one more before they look for room). Every tick
// named here finds room in its pools.
TEST(EffectModuleRandom, OnTheShoreTheSplashesDrawTheirListedNumbersAndNoModuleTouchesTheBattleRulesGenerator) {
    struct Row {
        const char* module;
        std::vector<test_support::FxRandTick> ticks;  // the bench's tick numbers
    };
    const auto every_other = [](int32_t first, int32_t last, uint32_t draws) {
        std::vector<test_support::FxRandTick> out;
        for (int32_t t = first; t <= last; t += 2) out.push_back({t, draws});
        return out;
    };
    // Two points, each one draw and three droplets of five.
    std::vector<test_support::FxRandTick> b120_ticks;
    for (int32_t t = 17; t <= 26; ++t) b120_ticks.push_back({t, 2 * (1 + 3 * 5)});
    // Three droplets of five on every odd frame; on frame 43 after the impact's rays, sparks and pillars.
    std::vector<test_support::FxRandTick> b165_ticks = every_other(17, 41, 3 * 5);
    b165_ticks.push_back({43, 1 + 100 * 5 + 1 + 3 * 5});
    const std::vector<Row> rows = {
        // Two full rings of 60 drops.
        {"b057", {{15, 300}, {52, 300}}},
        // Half fans of 30 drops; b083's blow between them draws as on dry ground.
        {"b083", {{13, 150}, {29, 618}, {31, 150}}},
        {"b159", {{20, 150}, {35, 150}}},
        // A half fan, the blow (as on dry ground), then a full ring.
        {"b094", {{59, 150}, {60, 618}, {65, 300}}},
        {"b120", b120_ticks},
        // Three droplets of five on every even frame.
        {"b145", every_other(17, 59, 3 * 5)},
        {"b165", b165_ticks},
        {"z175", {{12, 300}}},
    };
    FxBenchOptions options;
    options.write_lines = false;
    options.arena = 2;
    for (const std::string& name : kTimelineModules) {
        const EffectModuleDef* module = named_module(name);
        ASSERT_NE(module, nullptr) << name;
        const FxBenchRun run = test_support::fx_bench_run(*module, options);
        EXPECT_EQ(run.start_sbl_rand_draws, 0u) << name << " start";
        for (size_t t = 0; t < run.ticks.size(); ++t)
            EXPECT_EQ(run.ticks[t].sbl_rand_draws, 0u) << name << " tick " << t;
    }
    for (const Row& row : rows) {
        const FxBenchRun run = test_support::fx_bench_run(*named_module(row.module), options);
        for (const test_support::FxRandTick& r : row.ticks) {
            ASSERT_LT(static_cast<size_t>(r.tick), run.ticks.size()) << row.module;
            EXPECT_EQ(run.ticks[r.tick].rand_draws, r.draws) << row.module << " tick " << r.tick;
        }
    }
}

}  // namespace
