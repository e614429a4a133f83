// b129 and b132 run the bolt part alone: its light swaps between the attacker
// and the target and is full or black, never between; the mouth flash stops
// when the part turns late; the camera is held on every tick but the last.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kFlashTexture = 5;
constexpr int32_t kShardTexture = 45;
constexpr int32_t kShownShards = 12 * 16;

struct Light {
    std::string colour;
    float x = 0, y = 0, z = 0;
};

Light light4_of(const test_support::FxBenchTick& tick) {
    Light light;
    for (const std::string& line : tick.lines) {
        char colour[16];
        if (std::sscanf(line.c_str(), "light 4 4 %8s %f %f %f", colour, &light.x, &light.y, &light.z) == 4) {
            light.colour = colour;
        }
    }
    return light;
}

bool holds_camera(const test_support::FxBenchTick& tick) {
    bool eye = false, interest = false;
    for (const std::string& line : tick.lines) {
        eye = eye || line.rfind("eye 0 ", 0) == 0;
        interest = interest || line.rfind("interest 0 ", 0) == 0;
    }
    return eye && interest;
}

TEST(BoltClusters, LightSwapsFlashStopsAndCameraIsHeld) {
    struct Case {
        int32_t number, first, clusters_from, late_from;
    };
    const Vec owner = test_support::fx_bench_owner_point(0), target = test_support::fx_bench_target_point(0);
    for (const Case& c : {Case{129, 72, 76, 115}, Case{132, 47, 51, 135}}) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, c.number));
        ASSERT_GT(run.ticks.size(), static_cast<size_t>(c.late_from + 2)) << c.number;
        // The clusters switch the light on after it is set, so it is black on their first tick.
        EXPECT_EQ(light4_of(run.ticks[c.clusters_from]).colour, "000000ff") << c.number;
        for (int32_t t = c.clusters_from + 1; t <= c.late_from; ++t) {
            const Light light = light4_of(run.ticks[t]);
            EXPECT_EQ(light.colour, "0020ffff") << c.number << " tick " << t;
            // The part's age is the tick's distance from its first: odd ages light the target.
            const Vec& at = (t - c.first) % 2 == 1 ? target : owner;
            EXPECT_FLOAT_EQ(light.x, at.x) << c.number << " tick " << t;
            EXPECT_FLOAT_EQ(light.z, at.z) << c.number << " tick " << t;
        }
        EXPECT_EQ(light4_of(run.ticks[c.late_from + 2]).colour, "000000ff") << c.number << ": off once late";

        EXPECT_EQ(test_support::fx_bench_prims_showing(run, c.late_from, kFlashTexture), 2u) << c.number;
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, c.late_from + 1, kFlashTexture), 0u) << c.number;
        for (size_t t = 0; t < run.ticks.size(); ++t) {
            EXPECT_LE(test_support::fx_bench_prims_showing(run, t, kShardTexture), static_cast<uint32_t>(kShownShards));
            EXPECT_EQ(holds_camera(run.ticks[t]), t + 1 < run.ticks.size()) << c.number << " tick " << t;
        }
    }
}

}  // namespace
