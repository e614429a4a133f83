// The ray part's own schedule, for a module that gives it a negative schedule
// word: the ray from its tick 80, the fade from tick 200 with a jump of 0x110
// and 0x10 an update after; with the word 0 the phases wait for the module.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_ray.h"
#include "tests/support/fx_bench.h"

namespace {

struct RayWork {
    EffectWorkHeader header;
    FxRayPart ray;
};
constexpr uint32_t kRayWorkSize = sizeof(RayWork);
constexpr uint32_t kPhaseAt = offsetof(RayWork, ray) + offsetof(FxRayPart, phase);
constexpr uint32_t kFadeAt = offsetof(RayWork, ray) + offsetof(FxRayPart, fade);

// A main that only creates the ray and ticks it: whatever moves its phase or its
// fade is the part's own doing.
int32_t ray_main(void* work, int32_t command, int32_t schedule) {
    auto* w = static_cast<RayWork*>(work);
    if (command >= 0) {
        std::memset(w, 0, sizeof *w);
        fx_frame_start(&w->header);
        fx_ray_create(&w->ray, FxRayLook{});
        w->ray.schedule = schedule;
        const int32_t joints[1] = {15};
        fx_frame_bind(joints, 1);
        return kFxGoOn;
    }
    EffectWorkHeader* h = &w->header;
    fx_frame_tick_begin(h);
    if (w->ray.phase <= kEffectPhaseFadeLast) fx_ray_update(h, &w->ray);
    if (w->ray.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, {.cap = 3000, .rule = FxCap::above, .hit_answer = kFxHit});
}
int32_t own_main(void* work, int32_t command) { return ray_main(work, command, -1); }
int32_t module_main(void* work, int32_t command) { return ray_main(work, command, 0); }
void no_call() {}

test_support::FxBenchRun run(EffectMain main, int32_t ticks) {
    const EffectModuleDef module = {"test", kEffectKindBasic, 0, no_call, no_call, main, &kRayWorkSize};
    test_support::FxBenchOptions options;
    options.write_lines = false;
    options.max_ticks = ticks;
    options.watched_words = {kPhaseAt, kFadeAt};
    return test_support::fx_bench_run(module, options);
}

// The disc and the bursts move the phase up to 2 by themselves and a landed
// ray on to 6; the schedule's steps are the jumps to 4 and to the fade.
TEST(FxRaySchedule, ANegativeScheduleRaisesThePhasesByThePartsTick) {
    const test_support::FxBenchRun r = run(own_main, 2400);
    ASSERT_GT(r.ticks.size(), 2231u);
    auto phase = [&](size_t t) { return static_cast<int32_t>(r.ticks[t].words[0]); };
    auto fade = [&](size_t t) { return static_cast<int32_t>(r.ticks[t].words[1]); };
    EXPECT_LT(phase(79), kFxRayGrowing);
    EXPECT_GE(phase(80), kFxRayGrowing);
    EXPECT_LT(phase(199), kEffectPhaseFadeLast);
    EXPECT_EQ(fade(199), 0);
    struct Row {
        size_t tick;
        int32_t fade;
    };
    for (const Row& w : {Row{200, 0x110}, Row{201, 0x120}, Row{210, 0x1B0}, Row{2230, 0x7FF0}}) {
        EXPECT_EQ(phase(w.tick), kEffectPhaseFadeLast) << "tick " << w.tick;
        EXPECT_EQ(fade(w.tick), w.fade) << "tick " << w.tick;
    }
    // 0x110 then 0x10 an update: the fade is whole 2031 updates after tick 200.
    EXPECT_EQ(phase(2231), kEffectPhaseEnded);
    EXPECT_EQ(fade(2231), 0x8000);
}

TEST(FxRaySchedule, AScheduleOfZeroLeavesThePhasesToTheModule) {
    const test_support::FxBenchRun r = run(module_main, 260);
    ASSERT_GE(r.ticks.size(), 260u);
    for (size_t t = 0; t < r.ticks.size(); ++t) {
        EXPECT_LT(static_cast<int32_t>(r.ticks[t].words[0]), kFxRayGrowing) << "tick " << t;
        EXPECT_EQ(r.ticks[t].words[1], 0u) << "tick " << t;
    }
}

}  // namespace
