// Special attacks that one template builds: z048 is z037 with other looks, a
// ring that starts on frame 20 and later fades, so the two strike on the same
// first tick while z048's bursts run on longer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kFirstHit = 89;
constexpr int32_t kZ048RingStart = 20;

TEST(EffectSpecialTwins, Z037AndZ048StrikeTogetherAndZ048sRingStartsLater) {
    const test_support::FxBenchRun z037 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 37));
    const test_support::FxBenchRun z048 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 48));
    ASSERT_GT(z048.ticks.size(), z037.ticks.size());
    for (int32_t t = 0; t < kFirstHit; ++t) {
        EXPECT_EQ(z037.ticks[t].result, 0) << "tick " << t;
        EXPECT_EQ(z048.ticks[t].result, 0) << "tick " << t;
    }
    EXPECT_EQ(z037.ticks[kFirstHit].result, 3);
    EXPECT_EQ(z048.ticks[kFirstHit].result, 3);
    // Before frame 20 z048 runs only its header; z037's ring shows from frame 1.
    for (int32_t t = 0; t <= kZ048RingStart; ++t) EXPECT_EQ(z048.ticks[t].prims, 0u) << "tick " << t;
    EXPECT_GT(z037.ticks[kZ048RingStart].prims, 0u);
    EXPECT_GT(z048.ticks[kZ048RingStart + 1].prims, 0u);
}

}  // namespace

namespace {

using test_support::bench_lines::light_colour;

// z064, z068 and z154 are one bolt-and-splash template: until z068's ring
// fades on frame 30 all three queue as many prims under the same rising light;
// each then strikes on its own frame and all end at the cap.
TEST(EffectSpecialTwins, TheBoltSplashTemplatesRunAlikeUntilTheirTimelinesPart) {
    const int32_t numbers[] = {64, 68, 154};
    std::vector<test_support::FxBenchRun> runs;
    for (int32_t n : numbers) runs.push_back(test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, n)));
    for (const auto& r : runs) ASSERT_EQ(r.ticks.size(), 181u);
    for (size_t t = 0; t < 30; ++t) {
        for (size_t m = 1; m < runs.size(); ++m) {
            EXPECT_EQ(runs[m].ticks[t].prims, runs[0].ticks[t].prims) << numbers[m] << " tick " << t;
            EXPECT_EQ(light_colour(runs[m].ticks[t]), light_colour(runs[0].ticks[t])) << numbers[m] << " tick " << t;
        }
    }
    const size_t first_hits[] = {54, 58, 71};
    for (size_t m = 0; m < runs.size(); ++m) {
        EXPECT_EQ(runs[m].ticks[first_hits[m] - 1].result, 0) << numbers[m];
        EXPECT_EQ(runs[m].ticks[first_hits[m]].result, 3) << numbers[m];
    }
}

}  // namespace

namespace {

// z069's spout and z121's whirlwind share their foot: it swings over from the
// actor from frame 71 and strikes on 156, and both hold the hit until their
// fades have run out after frame 272; the whirlwind then ends, the spout waits
// for its frame cap. Each draws its funnel or ripple arcs on every tick.
TEST(EffectSpecialTwins, TheSpoutAndTheWhirlwindStrikeAlike) {
    const test_support::FxBenchRun spout = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 69));
    const test_support::FxBenchRun whirl = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 121));
    ASSERT_EQ(spout.ticks.size(), 300u);
    ASSERT_EQ(whirl.ticks.size(), 274u);
    for (size_t t = 0; t <= 272; ++t) EXPECT_EQ(spout.ticks[t].result, whirl.ticks[t].result) << t;
    EXPECT_EQ(spout.ticks[156].result, 3);
    EXPECT_EQ(whirl.ticks[273].result, 5);
    EXPECT_EQ(spout.ticks[273].result, 0);
    constexpr int32_t kRippleArcs = 43;  // both modules' arc texture
    for (size_t t = 0; t < whirl.ticks.size(); ++t) {
        EXPECT_EQ(test_support::fx_bench_prims_showing(whirl, t, kRippleArcs), 2u * 16 * 8) << t;
    }
}

// z182 is z164 with larger sizes: the same answers and the same number of
// prims on every tick, but other pictures from the first tick on (the
// gathering sparks fly farther).
TEST(EffectSpecialTwins, Z164AndZ182RunOneTimelineInOtherSizes) {
    const test_support::FxBenchRun z164 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 164));
    const test_support::FxBenchRun z182 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 182));
    ASSERT_EQ(z164.ticks.size(), z182.ticks.size());
    EXPECT_EQ(z164.textures, z182.textures);
    EXPECT_EQ(z164.binds, z182.binds);
    for (size_t t = 0; t < z164.ticks.size(); ++t) {
        EXPECT_EQ(z164.ticks[t].result, z182.ticks[t].result) << "tick " << t;
        EXPECT_EQ(z164.ticks[t].prims, z182.ticks[t].prims) << "tick " << t;
        EXPECT_NE(z164.ticks[t].hash, z182.ticks[t].hash) << "tick " << t;
    }
}

// z181 is z163 with larger beams, bolts, rays and small discs: the same answers
// and the same number of prims on every tick, but other pictures from the
// first tick on (the beams rise higher and the small discs sit farther out).
TEST(EffectSpecialTwins, Z163AndZ181RunOneTimelineInOtherSizes) {
    const test_support::FxBenchRun z163 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 163));
    const test_support::FxBenchRun z181 = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 181));
    ASSERT_EQ(z163.ticks.size(), z181.ticks.size());
    EXPECT_EQ(z163.textures, z181.textures);
    EXPECT_EQ(z163.binds, z181.binds);
    for (size_t t = 0; t < z163.ticks.size(); ++t) {
        EXPECT_EQ(z163.ticks[t].result, z181.ticks[t].result) << "tick " << t;
        EXPECT_EQ(z163.ticks[t].prims, z181.ticks[t].prims) << "tick " << t;
        EXPECT_NE(z163.ticks[t].hash, z181.ticks[t].hash) << "tick " << t;
    }
}

}  // namespace
