// The bolt storm on the bench in its two schedule modes: started with a
// negative clock it moves through its stages by the frame and fades by itself;
// with a clock of 0 it waits for a module to raise them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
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
bool g_bolts_joined = true;

int32_t storm_main(void* work, int32_t command, int32_t clock) {
    auto* w = static_cast<StormWork*>(work);
    if (command >= 0) {
        std::memset(w, 0, sizeof *w);
        fx_frame_start(&w->header);
        FxStormLook look = {};
        look.bolt_stagger = 2048;
        look.bolt_width = 1.0f;  // bolts with an offset across their line
        look.halo_step = 1024, look.disc_step = 512, look.spark_step = 1024;
        look.clock = clock;
        look.bolt_joined = g_bolts_joined;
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

test_support::FxBenchRun run(EffectMain main, bool keep_prims = false) {
    const EffectModuleDef module = {"test", kEffectKindBasic, 0, no_call, no_call, main, &kStormWorkSize};
    test_support::FxBenchOptions options;
    options.write_lines = keep_prims;
    options.keep_tick_lines = false;
    options.keep_prims = keep_prims;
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

// The bolts' quads come first in a tick, bolt by bolt, band by band, segment by
// segment. Joined (b018), a segment's first two corners are the previous
// segment's last two, so the band runs on without a seam; apart (the arc
// barrages, the later volleys), every corner comes from the segment's own
// section, whose offset across the line is the same at both of its ends.
TEST(FxStorm, BoltSegmentsJoinOnlyWhenTheLookAsks) {
    constexpr int kBolts = 16, kBands = 4, kSegments = 16;
    constexpr size_t kTick = 190;  // every bolt flying, bent
    for (bool joined : {true, false}) {
        g_bolts_joined = joined;
        const test_support::FxBenchRun r = run(self_timed_main, true);
        g_bolts_joined = true;
        ASSERT_GT(r.ticks.size(), kTick);
        const auto& queued = r.ticks[kTick].queued;
        ASSERT_GE(queued.size(), static_cast<size_t>(kBolts * kBands * kSegments));
        auto quad = [&](int i, int b, int j) {
            FxQuadColours q;
            std::memcpy(&q, queued[static_cast<size_t>((i * kBands + b) * kSegments + j)].bytes.data(), sizeof q);
            return q;
        };
        int joins = 0, own = 0, bends = 0;
        for (int i = 0; i < kBolts; ++i)
            for (int b = 0; b < kBands; ++b)
                for (int j = 1; j < kSegments; ++j) {
                    const FxQuadColours q = quad(i, b, j), before = quad(i, b, j - 1);
                    joins += q.v[0].x == before.v[3].x && q.v[0].y == before.v[3].y && q.v[1].x == before.v[2].x;
                    const float ax = q.v[0].x - q.v[1].x, ay = q.v[0].y - q.v[1].y;
                    const float bx = q.v[3].x - q.v[2].x, by = q.v[3].y - q.v[2].y;
                    const bool same = std::fabs(ax - bx) < 1e-3f && std::fabs(ay - by) < 1e-3f;
                    own += same;
                    bends += std::fabs(before.v[3].x - before.v[2].x - ax) > 1e-3f;
                }
        constexpr int kPairs = kBolts * kBands * (kSegments - 1);
        if (joined) {
            EXPECT_EQ(joins, kPairs);
            EXPECT_LT(own, kPairs);  // bends make the two ends' offsets differ
        } else {
            EXPECT_EQ(own, kPairs);
            EXPECT_GT(bends, 0);  // so a bend leaves a notch or an overlap
        }
    }
}

}  // namespace
