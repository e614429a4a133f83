// The bolt storm on the bench in its two schedule modes: started with a
// negative clock it moves through its stages by the frame and fades by itself;
// with a clock of 0 it waits for a module to raise them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_storm.h"
#include "tests/support/fx_bench.h"

namespace {

struct StormWork {
    EffectWorkHeader header;
    FxStormPart storm;
};
constexpr uint32_t kStormWorkSize = sizeof(StormWork);
constexpr uint32_t kPhaseAt = offsetof(StormWork, storm) + offsetof(FxStormPart, phase);
constexpr uint32_t kFadeAt = offsetof(StormWork, storm) + offsetof(FxStormPart, fade);
constexpr int32_t kCap = 400;

// A main that only starts the storm and ticks it: whatever moves its phase or its
// fade is the part's own doing.
int32_t storm_main(void* work, int32_t command, int32_t clock) {
    auto* w = static_cast<StormWork*>(work);
    if (command >= 0) {
        std::memset(w, 0, sizeof *w);
        fx_frame_start(&w->header);
        FxStormLook look = {};
        look.bolt_stagger = 2048;
        look.halo_step = 1024, look.disc_step = 512, look.spark_step = 1024;
        look.clock = clock;
        fx_storm_init(&w->header, &w->storm, look);
        const int32_t joints[1] = {15};
        fx_frame_bind(joints, 1);
        return kFxGoOn;
    }
    EffectWorkHeader* h = &w->header;
    fx_frame_tick_begin(h);
    if (w->storm.phase <= kEffectPhaseFadeLast) fx_storm_update(h, &w->storm);
    if (w->storm.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, {.cap = kCap, .rule = FxCap::above, .hit_answer = kFxHit});
}
int32_t self_timed_main(void* work, int32_t command) { return storm_main(work, command, -1); }
int32_t module_timed_main(void* work, int32_t command) { return storm_main(work, command, 0); }
void no_call() {}

test_support::FxBenchRun run(EffectMain main) {
    const EffectModuleDef module = {"test", kEffectKindBasic, 0, no_call, no_call, main, &kStormWorkSize};
    test_support::FxBenchOptions options;
    options.write_lines = false;
    options.watched_words = {kPhaseAt, kFadeAt};
    return test_support::fx_bench_run(module, options);
}

TEST(FxStorm, ANegativeClockRaisesItsStagesByTheFrameAndFadesItself) {
    const test_support::FxBenchRun r = run(self_timed_main);
    ASSERT_LT(r.ticks.size(), static_cast<size_t>(kCap)) << "the storm never ended";
    int32_t first_hit = -1, ended = -1, before = 0;
    for (size_t t = 0; t < r.ticks.size(); ++t) {
        const auto frame = static_cast<int32_t>(t);  // the tick's frame before its raise
        const auto phase = static_cast<int32_t>(r.ticks[t].words[0]);
        const auto fade = static_cast<int32_t>(r.ticks[t].words[1]);
        if (ended >= 0) break;
        if (r.ticks[t].result == kFxHit && first_hit < 0) first_hit = frame;
        if (phase == kEffectPhaseEnded) {
            ended = frame;
            EXPECT_EQ(fade, 0x8000);
            EXPECT_EQ(r.ticks[t].result, kFxFinished);
            continue;
        }
        int32_t want = 0;
        if (frame >= 150) want = 1;
        if (frame >= 158) want = 2;
        if (frame >= 162) want = 4;
        if (frame >= 222) want = kEffectPhaseFadeLast;
        if (want == 4) {
            // The first arrival turns 4 into 5 within the update.
            EXPECT_TRUE(phase == 4 || phase == 5) << "frame " << frame << " phase " << phase;
        } else {
            EXPECT_EQ(phase, want) << "frame " << frame;
        }
        EXPECT_EQ(fade, frame >= 222 ? 0x400 * (frame - 221) : 0) << "frame " << frame;
        // A hitting phase hits on the tick that stops it too: the stop comes after the hit.
        EXPECT_EQ(r.ticks[t].result == kFxHit, phase == 5 || (frame == 222 && before == 5)) << "frame " << frame;
        before = phase;
    }
    EXPECT_GT(first_hit, 162);
    EXPECT_LT(first_hit, 222);
    // The fade is whole by frame 253; the end waits for the last bolts, discs and bursts too.
    EXPECT_GE(ended, 253);
}

TEST(FxStorm, AClockOfZeroLeavesTheStagesToTheModule) {
    const test_support::FxBenchRun r = run(module_timed_main);
    ASSERT_EQ(r.ticks.size(), static_cast<size_t>(kCap + 1));
    for (size_t t = 0; t < r.ticks.size(); ++t) {
        EXPECT_EQ(r.ticks[t].words[0], 0u) << "tick " << t;
        EXPECT_EQ(r.ticks[t].words[1], 0u) << "tick " << t;
    }
}

}  // namespace
