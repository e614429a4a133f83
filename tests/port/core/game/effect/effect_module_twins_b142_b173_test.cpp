// Modules that draw one part with other values: their traces agree wherever
// the values do not show.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::run_of;

// b146's ripple is b073's wave shot in purple with other textures, started 8
// frames later: both gather first and are done before the first ring, and hit
// from their 28th ring update; until b073 stops its rings they queue alike.
TEST(EffectModuleTwins, B073AndB146RunTheirRingsAlike) {
    constexpr int32_t kB073Rings = 37, kB146Rings = 45, kAlikeUpdates = 44, kFirstHitUpdate = 28;
    const test_support::FxBenchRun b073 = run_of(73), b146 = run_of(146);
    ASSERT_GT(b073.ticks.size(), static_cast<size_t>(kB073Rings + kAlikeUpdates));
    ASSERT_GT(b146.ticks.size(), static_cast<size_t>(kB146Rings + kAlikeUpdates));
    for (int32_t n = 0; n < kAlikeUpdates; ++n) {
        const test_support::FxBenchTick& a = b073.ticks[kB073Rings + n];
        const test_support::FxBenchTick& b = b146.ticks[kB146Rings + n];
        EXPECT_EQ(a.prims, b.prims) << "update " << n;
        EXPECT_EQ(a.result, b.result) << "update " << n;
        if (a.prims > 0) {
            EXPECT_NE(a.hash, b.hash) << "update " << n << ": the colours differ";
        }
    }
    EXPECT_EQ(b146.ticks[kB146Rings + kFirstHitUpdate].result, 3);
    EXPECT_EQ(b146.ticks[kB146Rings + kFirstHitUpdate - 1].result, 0);
}

}  // namespace

namespace {

// b172 and b173 are one module; b000 is the same charged beam, but for two
// things: its near fan of rays lets both fans show or neither, where b172's
// each answers to its own ramp and fade, and its echo squares after the burst's
// restart on frame 55 are shaded by a fixed 0x10 instead of the squares' alpha.
// So the two draw alike until the near fan opens, and then differ in their
// prims by b172's far fan alone: the 64 rays it holds back while b000's near
// fan is open, or shows after b000's near fan has shut.
TEST(EffectModuleTwins, B172IsB173AndB000UntilTheNearFanOpens) {
    constexpr size_t kNearFanOpens = 32;
    constexpr uint32_t kFarRays = 64;
    const test_support::FxBenchRun b000 = run_of(0), b172 = run_of(172), b173 = run_of(173);
    ASSERT_EQ(b172.ticks.size(), b173.ticks.size());
    for (size_t t = 0; t < b172.ticks.size(); ++t) EXPECT_EQ(b172.ticks[t].hash, b173.ticks[t].hash) << "tick " << t;
    ASSERT_EQ(b000.ticks.size(), b172.ticks.size());
    bool differ_after = false;
    for (size_t t = 0; t < b000.ticks.size(); ++t) {
        const uint32_t a = b000.ticks[t].prims, b = b172.ticks[t].prims;
        EXPECT_TRUE(a == b || (a > b ? a - b : b - a) == kFarRays) << "tick " << t << ": " << a << " and " << b;
        EXPECT_EQ(b000.ticks[t].result, b172.ticks[t].result) << "tick " << t;
        if (t < kNearFanOpens) {
            EXPECT_EQ(b000.ticks[t].hash, b172.ticks[t].hash) << "tick " << t;
        } else if (b000.ticks[t].hash != b172.ticks[t].hash) {
            differ_after = true;
        }
    }
    EXPECT_TRUE(differ_after) << "the fans' gates and the echo squares' shading tell them apart";
}

}  // namespace

namespace {

std::string light3_line(const test_support::FxBenchTick& tick) {
    for (const std::string& l : tick.lines)
        if (l.rfind("light 3 ", 0) == 0) return l;
    return {};
}

// b157 is b149 with a wider purple shimmer and a sooner schedule: until its head
// leaves on frame 59 it queues as many prims and sets the same light, while the
// shimmer's colours differ from the first tick that draws it.
TEST(EffectModuleTwins, B149AndB157ChargeAlike) {
    constexpr size_t kFirstTick = 10, kB157Shoots = 59;
    const test_support::FxBenchRun b149 = run_of(149), b157 = run_of(157);
    ASSERT_GT(b157.ticks.size(), kB157Shoots);
    for (size_t t = 0; t < kB157Shoots; ++t) {
        EXPECT_EQ(b149.ticks[t].prims, b157.ticks[t].prims) << "tick " << t;
        EXPECT_EQ(light3_line(b149.ticks[t]), light3_line(b157.ticks[t])) << "tick " << t;
    }
    EXPECT_NE(b149.ticks[kFirstTick].hash, b157.ticks[kFirstTick].hash);
    EXPECT_EQ(b157.ticks[66].result, 3);
    EXPECT_EQ(b149.ticks[66].result, 0);
}

}  // namespace

namespace {

// b171 is b170 in cool colours from other joints: the same prims on every tick
// and the same answers, in other colours once the part draws.
TEST(EffectModuleTwins, B170AndB171RunAlikeInOtherColours) {
    constexpr size_t kFirstPartTick = 10;
    const test_support::FxBenchRun b170 = run_of(170), b171 = run_of(171);
    ASSERT_EQ(b170.ticks.size(), b171.ticks.size());
    for (size_t t = 0; t < b170.ticks.size(); ++t) {
        EXPECT_EQ(b170.ticks[t].prims, b171.ticks[t].prims) << "tick " << t;
        EXPECT_EQ(b170.ticks[t].result, b171.ticks[t].result) << "tick " << t;
    }
    EXPECT_NE(b170.ticks[kFirstPartTick].hash, b171.ticks[kFirstPartTick].hash);
}

}  // namespace

namespace {

// b153 is b018's storm on b018's frames with larger sizes and slower bolts: the
// two hit alike; b153's longer bolts finish later.
TEST(EffectModuleTwins, B018AndB153HitAlike) {
    constexpr size_t kLastHit = 122;
    const test_support::FxBenchRun b018 = run_of(18), b153 = run_of(153);
    ASSERT_GT(b018.ticks.size(), kLastHit + 1);
    for (size_t t = 0; t <= kLastHit + 1; ++t) EXPECT_EQ(b018.ticks[t].result, b153.ticks[t].result) << "tick " << t;
    EXPECT_GT(b153.ticks.size(), b018.ticks.size());
}

}  // namespace
