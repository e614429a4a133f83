// The energy beam and its burst once their textures are gone while the effect
// runs: the core, rays, sparks, motes and swirls are queued without them (the
// prim layer leaves them undrawn), so each tick queues as many prims as with
// them, also after the burst's restart, which keeps its handles. Every module
// that draws them refuses to start without them, so they go after the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_beam_burst.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxBeamBurst, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
        int32_t from_tick;  // -1: missing from the start
    };
    const Case cases[] = {
        {0, {49, 37, 2, 45, 40, 1, 36}, 0},    // one beam, the burst restarting at frame 55
        {2, {49, 37, 2, 45, 40, 1, 36}, 0},    // three beams
        {162, {18, 37, 2, 45, 40, 1, 36}, 0},  // the charged beam, the burst restarting at frame 105
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "b" << c.module;
    }
}

}  // namespace

namespace {

// The rays of tick t by the fans' ramps and fades as the tick before left them:
// a fan queues its 64 rays (per beam that draws it) while its gate is open, and
// b000's and b002's near fan opens and shuts both fans, as b130's near spray
// does, where the charged and warp beams' fans each answer to their own.
TEST(FxBeamBurst, EachTickQueuesTheRaysOfTheFansItsGateLetsShow) {
    constexpr int32_t kRayTexture = 37;
    constexpr uint32_t kRays = 64;
    struct Case {
        int32_t module;         // a basic attack
        uint32_t near_fan_at;   // the near fan's ramp in the work area; its fade 12 bytes on
        uint32_t near_beams;    // beams that draw the near fan; one draws the far fan
        bool near_for_both;
    };
    const Case cases[] = {
        {0, 780 + 252, 1, true},
        {2, 780 + 44 + 252, 3, true},
        {130, 780 + 120 + 156, 2, true},
        {149, 780 + 120 + 156, 1, false},
        {162, 780 + 252, 1, false},
        {172, 780 + 252, 1, false},
    };
    for (const Case& c : cases) {
        test_support::FxBenchOptions options;
        options.keep_tick_lines = false;
        const uint32_t far_fan_at = c.near_fan_at + 4, near_fade_at = c.near_fan_at + 12, far_fade_at = c.near_fan_at + 16;
        options.watched_words = {c.near_fan_at, far_fan_at, near_fade_at, far_fade_at};
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        const test_support::FxBenchRun run = test_support::fx_bench_run(module, options);
        ASSERT_FALSE(run.ticks.empty()) << "b" << c.module;
        std::vector<uint32_t> before = run.start_words;
        uint32_t near_ticks = 0, far_ticks = 0, shut_ticks = 0;
        for (size_t t = 0; t < run.ticks.size(); ++t) {
            const auto word = [&](size_t i) { return static_cast<int32_t>(before[i]); };
            const bool near_open = word(0) > 0 && word(2) > 0;
            const bool far_open = c.near_for_both ? near_open : word(1) > 0 && word(3) > 0;
            const uint32_t due = (near_open ? c.near_beams * kRays : 0) + (far_open ? kRays : 0);
            uint32_t rays = 0;
            for (const auto& [key, n] : run.ticks[t].by_texture)
                if (key.first == kRayTexture) rays += n;
            EXPECT_EQ(rays, due) << "b" << c.module << " tick " << t;
            near_ticks += near_open, far_ticks += far_open && !near_open;
            shut_ticks += !near_open && !far_open && t > 60;
            before = run.ticks[t].words;
        }
        // Each case meets the ticks that tell the rules apart.
        EXPECT_GT(near_ticks, 0u) << "b" << c.module;
        EXPECT_EQ(far_ticks != 0, !c.near_for_both) << "b" << c.module;
        EXPECT_GT(shut_ticks, 0u) << "b" << c.module;
    }
}

}  // namespace

namespace {

// The four circles each burst ring is drawn and sampled through, as the start
// and the restart lay them: point j at angle a = j 0x10000 / 24 goes across by
// sin a and along by cos a, along the local y axis in b000 and b002 and along
// z in the charged beams, whose rings therefore stand at right angles to b000's.
TEST(FxBeamBurst, RingCirclesLieInTheirModulesPlane) {
    constexpr uint32_t kCircleWords = kFxShapePoints * 3;
    struct Case {
        int32_t module;
        uint32_t circles_at;  // the first circle in the work area; the four follow one another
        FxRingPlane plane;
        float start_radii[2], restart_radii[2];  // inner and outer
    };
    const Case cases[] = {
        {0, 1224 + 1212, FxRingPlane::xy, {64, 84}, {64, 84}},
        {2, 1268 + 40 + 1212, FxRingPlane::xy, {64, 84}, {64, 84}},
        {162, 1224 + 1212, FxRingPlane::xz, {64, 84}, {128, 168}},
        {163, 1224 + 1212, FxRingPlane::xz, {64, 84}, {128, 168}},
        {172, 1224 + 1212, FxRingPlane::xz, {64, 84}, {64, 84}},
        {173, 1224 + 1212, FxRingPlane::xz, {64, 84}, {64, 84}},
        {181, 1224 + 1212, FxRingPlane::xz, {400, 600}, {500, 700}},
        {182, 1224 + 1212, FxRingPlane::xz, {500, 700}, {500, 700}},
    };
    for (const Case& c : cases) {
        test_support::FxBenchOptions options;
        options.write_lines = false;
        for (uint32_t w = 0; w < 4 * kCircleWords; ++w) options.watched_words.push_back(c.circles_at + 4 * w);
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        const test_support::FxBenchRun run = test_support::fx_bench_run(module, options);
        ASSERT_FALSE(run.ticks.empty()) << "b" << c.module;
        const auto check = [&](const std::vector<uint32_t>& words, const float (&radii)[2], const char* when) {
            // Drawn inner, drawn outer, then the inner looked up further out and the outer further in.
            const float radius[4] = {radii[0], radii[1], radii[0] * 1.3f, radii[1] * 0.7f};
            const bool xz = c.plane == FxRingPlane::xz;
            for (int n = 0; n < 4; ++n) {
                for (int32_t j = 0; j < kFxShapePoints; ++j) {
                    float p[3];
                    std::memcpy(p, &words[n * kCircleWords + 3 * j], sizeof p);
                    const int64_t a = int64_t{j} * 0x10000 / 24;
                    const float across = fx_sin16(a) * radius[n], along = fx_cos16(a) * radius[n];
                    const float want[3] = {across, xz ? 0.0f : along, xz ? along : 0.0f};
                    for (int axis = 0; axis < 3; ++axis)
                        EXPECT_FLOAT_EQ(p[axis], want[axis])
                            << "b" << c.module << " " << when << " circle " << n << " point " << j << " axis " << axis;
                }
            }
        };
        check(run.start_words, c.start_radii, "start");
        check(run.ticks.back().words, c.restart_radii, "restart");
    }
}

}  // namespace
