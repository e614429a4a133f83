// The ground auras z261 and z273: the start argument picks one of four
// colourings (3 and above share the last), and their schedules: nothing drawn
// before frame 10, then only the ground ring until the rest sets out.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

test_support::FxBenchRun run_with(int32_t number, int32_t argument) {
    test_support::FxBenchOptions options;
    options.argument = argument;
    return test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, number), options);
}

uint64_t trace_hash(const test_support::FxBenchRun& run) {
    uint64_t h = 0;
    for (const auto& t : run.ticks) h = h * 1099511628211ull ^ t.hash;
    return h;
}

TEST(GroundAuras, StartArgumentPicksOneOfFourColourings) {
    for (int32_t number : {261, 273}) {
        std::set<uint64_t> seen;
        for (int32_t argument : {0, 1, 2, 3}) seen.insert(trace_hash(run_with(number, argument)));
        EXPECT_EQ(seen.size(), 4u) << "z" << number;
        EXPECT_EQ(trace_hash(run_with(number, 7)), trace_hash(run_with(number, 3))) << "z" << number;
    }
}

TEST(GroundAuras, NothingBeforeFrame10ThenTheRingAlone) {
    struct Case {
        int32_t number;
        size_t ring_only_until;  // the last frame that shows the ring (and dome) alone
        uint32_t ring_prims;
    };
    // z261: 64 ring quads and the 160 dome quads from frame 10 to 41.
    // z273: 128 ring quads and the 64 pillar quads (of zero height) until frame 61,
    // plus 32 streaks whose heads and tails still meet.
    for (const Case& c : {Case{261, 41, 64 + 160}, Case{273, 61, 128 + 64 + 32}}) {
        const test_support::FxBenchRun run = run_with(c.number, 0);
        for (size_t f = 0; f < 10; ++f) EXPECT_EQ(run.ticks[f].prims, 0u) << "z" << c.number << " frame " << f;
        for (size_t f = 10; f <= c.ring_only_until; ++f)
            EXPECT_EQ(run.ticks[f].prims, c.ring_prims) << "z" << c.number << " frame " << f;
        EXPECT_GT(run.ticks[c.ring_only_until + 1].prims, c.ring_prims) << "z" << c.number;
    }
}

TEST(GroundAuras, QuadsWhoseTexturesGoWhileTheyRunAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;
    };
    // Both refuse a missing texture at their start, so the textures go only after it: the dome, the pillar and the streaks.
    const Case cases[] = {
        {261, {4, 58, 45, 7, 37}},
        {273, {37, 58, 45, 7}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 1)) << "z" << c.module;
    }
}

}  // namespace
