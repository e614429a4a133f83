// The ground flames of z276/z278: which particles show on the first ticks, the
// glow squares that every fourth flame lacks, and the light's rise and fall;
// and z310's dimming ramp, hit and hold, read from the rectangle it queues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

constexpr int32_t kFlameTexture = 40, kEmberTexture = 18;

// The colour word of the tick's light line ("light 3 4 rrggbbaa ...").
std::string any_light_colour(const test_support::FxBenchTick& tick) {
    for (const std::string& l : tick.lines) {
        if (l.rfind("light ", 0) == 0) return l.substr(std::string("light 3 4 ").size(), 8);
    }
    return "";
}

TEST(Z276GroundFlames, FirstTicksShowTheParticlesWhoseCountersHavePassedZero) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 276));
    ASSERT_EQ(run.ticks.size(), 57u);
    // Frame 0: every counter is 0 or below, so nothing shows.
    EXPECT_EQ(run.ticks[0].prims, 0u);
    // Frame 1: flames 0-3 (896 - 256 j > 0), glows for 1-3 only; embers 0-3
    // (1024 - 256 j > 0), ember 4 sits at exactly 0 and is not drawn.
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, 1, kFlameTexture), 4u + 3u);
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, 1, kEmberTexture), 4u);
    // Frame 2: flames 0-6 (1792 - 256 j > 0) with glows for 1-3 and 5-6; embers 0-7.
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, 2, kFlameTexture), 7u + 5u);
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, 2, kEmberTexture), 8u);
}

TEST(Z276GroundFlames, LightRisesToFullThenFallsToBlackAfterFrame31) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 276));
    ASSERT_EQ(run.ticks.size(), 57u);
    EXPECT_EQ(any_light_colour(run.ticks[0]), "000000ff");
    EXPECT_EQ(any_light_colour(run.ticks[1]), "3f0800ff");  // 0x1000 of 0x4000
    EXPECT_EQ(any_light_colour(run.ticks[4]), "ff2000ff");
    EXPECT_EQ(any_light_colour(run.ticks[31]), "ff2000ff");
    EXPECT_EQ(any_light_colour(run.ticks[32]), "f31e00ff");  // 0x3D00 of 0x4000
    EXPECT_EQ(any_light_colour(run.ticks[56]), "000000ff");
    // The particles have run out before the cap.
    EXPECT_EQ(run.ticks[56].prims, 0u);
}

TEST(Z276GroundFlames, Z278IsTheSameEffect) {
    const test_support::FxBenchRun a = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 276));
    const test_support::FxBenchRun b = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 278));
    ASSERT_EQ(a.ticks.size(), b.ticks.size());
    for (size_t t = 0; t < a.ticks.size(); ++t) EXPECT_EQ(a.ticks[t].hash, b.ticks[t].hash) << "tick " << t;
}

// A host that keeps the rectangles z310 queues.
std::vector<GfxRect> g_rects;
void keep_rect(const void* prim, int32_t bucket) {
    EXPECT_EQ(bucket, 0);
    GfxRect r;
    std::memcpy(&r, prim, sizeof r);
    g_rects.push_back(r);
}

uint8_t alpha_of(const GfxRect& r) {
    uint8_t bytes[4];
    std::memcpy(bytes, &r.colour, 4);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
    return bytes[3];
}

TEST(Z310ScreenDim, DarkensBy8ToHalfThenAnswersTheHitOnceAndHolds) {
    FxHost host{};
    host.prim_add = keep_rect;
    const FxHost* before = fx_host_installed();
    fx_host_install(&host);
    uint8_t work[2] = {0x55, 0xAA};
    g_rects.clear();
    EXPECT_EQ(z310_main(work, 0), 0);
    EXPECT_TRUE(g_rects.empty());
    std::vector<int32_t> results;
    for (int t = 0; t < 20; ++t) results.push_back(z310_main(work, t % 2 ? -2 : -1));
    ASSERT_EQ(g_rects.size(), 20u);
    for (int t = 0; t < 20; ++t) {
        EXPECT_EQ(alpha_of(g_rects[t]), std::min(8 * (t + 1), 128)) << "tick " << t + 1;
        EXPECT_EQ(results[t], t == 16 ? 1 : 0) << "tick " << t + 1;
    }
    const GfxRect& r = g_rects.back();
    // A rectangle of two vertices, 48 bytes, compared always (the setters add their own bits).
    EXPECT_EQ(r.head.tag & 0x4000FFFFu, 0x40007130u);
    EXPECT_EQ(r.head.program, 0x99Bu);
    EXPECT_FLOAT_EQ(r.x0, -320.0f);
    EXPECT_FLOAT_EQ(r.y1, 240.0f);
    EXPECT_FLOAT_EQ(r.z0, 633.0f);
    // A new start on the same work area begins dark-free again.
    g_rects.clear();
    z310_main(work, 3);
    z310_main(work, -1);
    EXPECT_EQ(alpha_of(g_rects[0]), 8);
    fx_host_install(before);
}

TEST(Z276GroundFlames, QuadsWhoseTexturesGoWhileItRunsAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;
    };
    // Both refuse a missing texture at their start, so the textures go only after it: the flames and the embers as well.
    const Case cases[] = {
        {276, {23, 45, 40, 1, 18, 36}},
        {278, {23, 45, 40, 1, 18, 36}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 1)) << "z" << c.module;
    }
}

}  // namespace
