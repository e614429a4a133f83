// z034: the ghost over the screen and its copies, the volley's light, and
// which of the volley's elements show in which stretch of the timeline.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::FxBenchRun;

constexpr int32_t kSpark = 18, kStreak = 45, kFlareEven = 1, kFlareOdd = 40;
constexpr size_t kVolleyFirst = 74, kStrikeFirst = 91, kStrikeLast = 150, kGhostLast = 179, kLast = 182;

const FxBenchRun& ring_volley_run() {
    static const FxBenchRun r = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 34));
    return r;
}

size_t count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    size_t n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// The light's colour word on tick t, or "" when the tick sets none.
std::string volley_light_colour(size_t t) {
    for (const auto& l : ring_volley_run().ticks[t].lines) {
        if (l.rfind("light 3 4 ", 0) == 0) return l.substr(10, 8);
    }
    return "";
}

TEST(Z034RingVolley, TheGhostCopiesTheScreenTwiceOnItsFirstTickThenOnceUntilItHasFaded) {
    const FxBenchRun& r = ring_volley_run();
    ASSERT_EQ(r.ticks.size(), kLast + 1);
    // The first tick's second copy comes after the two ghost quads.
    const std::vector<std::string>& first = r.ticks[0].lines;
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first[0], "efb 3 0");
    EXPECT_EQ(first[3], "efb 3 0");
    EXPECT_EQ(count_starting(first, "efb 3 0"), 2u);
    for (size_t t = 1; t <= kGhostLast; ++t) EXPECT_EQ(count_starting(r.ticks[t].lines, "efb "), 1u) << t;
    for (size_t t = kGhostLast + 1; t <= kLast; ++t) EXPECT_EQ(count_starting(r.ticks[t].lines, "efb "), 0u) << t;
    // Its quads are drawn at alpha 0 on the first two ticks, and alike once full.
    EXPECT_EQ(r.ticks[0].lines[1], r.ticks[1].lines[1]);
    EXPECT_NE(r.ticks[1].lines[1], r.ticks[8].lines[1]);
    EXPECT_EQ(r.ticks[9].lines[1], r.ticks[60].lines[1]);
}

TEST(Z034RingVolley, TheLightIsSetWhileTheVolleyRunsRisingWithTheStrikeAndFallingAfterIt) {
    EXPECT_EQ(volley_light_colour(kVolleyFirst - 1), "");
    EXPECT_EQ(volley_light_colour(kVolleyFirst), "000000ff");
    EXPECT_EQ(volley_light_colour(kStrikeFirst), "000000ff");
    EXPECT_EQ(volley_light_colour(92), "3f0800ff");
    EXPECT_EQ(volley_light_colour(95), "ff2000ff");
    EXPECT_EQ(volley_light_colour(151), "ff2000ff");
    EXPECT_EQ(volley_light_colour(152), "f31e00ff");
    EXPECT_EQ(volley_light_colour(173), "000000ff");
    EXPECT_EQ(volley_light_colour(kLast), "000000ff");
}

TEST(Z034RingVolley, SparksFlyWithTheRingsAndStreaksAndFlaresOnlyFromTheStrike) {
    const FxBenchRun& r = ring_volley_run();
    const auto showing = [&](size_t t, int32_t tex) { return test_support::fx_bench_prims_showing(r, t, tex); };
    for (size_t t = 0; t <= kVolleyFirst; ++t) EXPECT_EQ(showing(t, kSpark), 0u) << t;
    EXPECT_GT(showing(kVolleyFirst + 2, kSpark), 0u);
    for (size_t t = 0; t < kStrikeFirst; ++t) {
        EXPECT_EQ(showing(t, kStreak) + showing(t, kFlareEven) + showing(t, kFlareOdd), 0u) << t;
    }
    // Streaks and flares run round the one target through the strike.
    for (size_t t = kStrikeFirst + 1; t <= kStrikeLast; ++t) {
        EXPECT_GT(showing(t, kStreak), 0u) << t;
        EXPECT_GT(showing(t, kFlareEven) + showing(t, kFlareOdd), 0u) << t;
    }
    // The streaks have stopped within a run's 13 ticks of the fade; the flares go on a little longer.
    EXPECT_EQ(showing(kStrikeLast + 14, kStreak), 0u);
    EXPECT_GT(showing(kStrikeLast + 14, kFlareEven) + showing(kStrikeLast + 14, kFlareOdd), 0u);
}

// Its start refuses a missing texture, so they go only after it: sparks, streaks and flares alike.
TEST(Z034RingVolley, QuadsWhoseTexturesGoWhileItRunsAreQueuedWithoutThem) {
    const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, 34);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, {5, 40, 1, 22, 45, 18, 23}, 1));
}

}  // namespace
