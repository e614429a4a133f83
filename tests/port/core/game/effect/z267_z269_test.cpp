// z267 and z269 on the bench: when their pieces first show, how their point
// lights rise and fall, and when z269's echoes of the monster are drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::fx_bench_prims_showing;
using test_support::FxBenchRun;
using test_support::bench_lines::lines_starting;

// The colour word (RGBA hex) of the tick's light line; empty when none.
std::string first_light_colour(const FxBenchRun& run, size_t t) {
    for (const std::string& l : run.ticks[t].lines) {
        int slot = 0;
        unsigned flags = 0;
        char colour[16] = {};
        if (std::sscanf(l.c_str(), "light %d %u %15s", &slot, &flags, colour) == 3) return colour;
    }
    return {};
}

constexpr int32_t kSpikeTex = 37, kBurstTex = 18;

TEST(Z267SpikeTwirl, PiecesShowOnTheirTicks) {
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 267));
    ASSERT_EQ(run.ticks.size(), 120u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        // All 32 spikes every tick, also at zero length before they grow.
        EXPECT_EQ(fx_bench_prims_showing(run, t, kSpikeTex), 32u) << t;
        // Three copies of the frame: before everything, after the ripple, after the rest.
        EXPECT_EQ(lines_starting(run.ticks[t], "efb 3 "), 3u) << t;
        EXPECT_EQ(lines_starting(run.ticks[t], "efb 3 -1"), 1u) << t;
    }
    // Bursts begin on tick 46's update; only sprites whose phase has passed 0 show
    // on 47 (sprites 0 to 3, from -256 k plus 903).
    EXPECT_EQ(fx_bench_prims_showing(run, 46, kBurstTex), 0u);
    EXPECT_EQ(fx_bench_prims_showing(run, 47, kBurstTex), 4u);
    // The first ring (24 quads) shows on tick 32, after one step of 768.
    EXPECT_EQ(run.ticks[31].quads, run.ticks[0].quads);
    EXPECT_EQ(run.ticks[32].quads, run.ticks[0].quads + 24);
}

TEST(Z267SpikeTwirl, LightRisesFromTick32AndIsFallingWhenItEnds) {
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 267));
    ASSERT_EQ(run.ticks.size(), 120u);
    struct Case {
        size_t tick;
        const char* colour;
    };
    // Colour (A0, A0, 80) times level / 0x4000: black until the state rises on
    // 31, then 0x1000 a tick to full on 35; falling by 0x300 from 102.
    for (const Case& c : {Case{0, "000000ff"}, Case{31, "000000ff"}, Case{32, "282820ff"}, Case{34, "787860ff"},
                          Case{35, "a0a080ff"}, Case{101, "a0a080ff"}, Case{102, "98987aff"}, Case{119, "191914ff"}}) {
        EXPECT_EQ(first_light_colour(run, c.tick), c.colour) << c.tick;
    }
}

constexpr int32_t kSmallSparkTex = 1, kBigSparkTex = 18, kFunnelTex = 43, kStreakTex = 36;

TEST(Z269EchoAura, PiecesAndEchoesShowOnTheirTicks) {
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 269));
    ASSERT_EQ(run.ticks.size(), 173u);
    // Tick 0: the funnel rings at alpha 0, no spark, since every phase starts at or below 0.
    EXPECT_EQ(fx_bench_prims_showing(run, 0, kSmallSparkTex), 0u);
    EXPECT_EQ(fx_bench_prims_showing(run, 0, kBigSparkTex), 0u);
    // Tick 1: sparks 0 to 4 have passed 0 (from -16384 i / 96 plus 768); the large
    // ones skip every third.
    EXPECT_EQ(fx_bench_prims_showing(run, 1, kSmallSparkTex), 5u);
    EXPECT_EQ(fx_bench_prims_showing(run, 1, kBigSparkTex), 3u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        EXPECT_EQ(fx_bench_prims_showing(run, t, kFunnelTex), 80u) << t;
        // Streaks that have finished their last cycle stay queued at alpha 0.
        EXPECT_EQ(fx_bench_prims_showing(run, t, kStreakTex), 64u * 6u) << t;
        // The monster is drawn for its echoes from tick 25 until the echo ends on 132.
        const size_t echoes = t >= 25 && t <= 132 ? 1 : 0;
        EXPECT_EQ(lines_starting(run.ticks[t], "render "), echoes) << t;
        EXPECT_EQ(lines_starting(run.ticks[t], "copy and clear"), echoes) << t;
    }
}

TEST(Z269EchoAura, LightRisesFromTick72AndFallsFrom152) {
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 269));
    ASSERT_EQ(run.ticks.size(), 173u);
    struct Case {
        size_t tick;
        const char* colour;
    };
    // Colour (00, 20, FF) times level / 0x4000: black through 71, 0x400 a tick to
    // full on 87, then 0x300 a tick less from 152, 256 left on the last tick.
    for (const Case& c : {Case{71, "000000ff"}, Case{72, "00020fff"}, Case{87, "0020ffff"}, Case{151, "0020ffff"},
                          Case{152, "001ef3ff"}, Case{172, "000003ff"}}) {
        EXPECT_EQ(first_light_colour(run, c.tick), c.colour) << c.tick;
    }
}

TEST(SpikeTwirlAndEchoAura, QuadsWhoseTexturesGoWhileTheyRunAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;
    };
    // Both refuse a missing texture at their start, so the textures go only after it.
    const Case cases[] = {
        {267, {46, 37, 1, 18, 45}},
        {269, {23, 45, 49, 1, 43, 36, 18}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 1)) << "z" << c.module;
    }
}

}  // namespace
