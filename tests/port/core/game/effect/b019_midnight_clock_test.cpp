// b019: nothing shows for the first ten ticks; the clock's face comes with its
// first phase, the countdown digit and the hands with the next; sparks stop
// restarting from frame 140, so none is left by the last tick. A texture gone
// while it runs leaves its quads queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::fx_bench_prims_showing;

constexpr int32_t kClockHands = 61, kFace = 60, kSparks = 45;
constexpr int32_t kDigits = test_support::kFxBenchSystemTexture + 6;  // the system texture of the digits
constexpr uint32_t kTiles = 144;

TEST(B019MidnightClock, PartsAppearWithTheirPhasesAndTheSparksRunOut) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 19));
    ASSERT_EQ(run.ticks.size(), 161u);
    for (size_t t = 0; t < 10; ++t) EXPECT_EQ(run.ticks[t].prims, 0u) << "idle tick " << t;
    EXPECT_GT(run.ticks[10].prims, 0u);
    struct Case {
        size_t tick;
        uint32_t face, digit, hands;
    };
    // Phase 1 from the update of frame 55 grows the face; phase 2 from frame 71 the digit and two hands.
    for (const Case& c : {Case{55, 0, 0, 0}, Case{56, kTiles, 0, 0}, Case{71, kTiles, 0, 0}, Case{72, kTiles, 1, 2},
                          Case{115, kTiles, 1, 2}}) {
        EXPECT_EQ(fx_bench_prims_showing(run, c.tick, kFace), c.face) << c.tick;
        EXPECT_EQ(fx_bench_prims_showing(run, c.tick, kDigits), c.digit) << c.tick;
        EXPECT_EQ(fx_bench_prims_showing(run, c.tick, kClockHands), c.hands) << c.tick;
    }
    EXPECT_GT(fx_bench_prims_showing(run, 139, kSparks), 0u);
    EXPECT_EQ(fx_bench_prims_showing(run, 160, kSparks), 0u);
}

TEST(B019MidnightClock, AMissingDigitSheetEndsTheStart) {
    test_support::FxBenchOptions options;
    options.all_textures_missing = true;
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 19), options);
    EXPECT_EQ(run.start_result, 5);
    EXPECT_EQ(run.system_textures, std::vector<int32_t>{6});
    EXPECT_TRUE(run.binds.empty()) << "no point is bound after a missing texture";
}

TEST(B019MidnightClock, QuadsAreQueuedWithoutATextureGoneWhileItRuns) {
    const EffectModuleDef& b019 = *effect_module_find(kEffectKindBasic, 19);
    // The hands and digit show from frame 72, the face from 56, the sparks from the first update.
    struct Loss {
        int32_t texture, from_tick;
    };
    for (const Loss& loss : {Loss{kClockHands, 80}, Loss{kDigits, 80}, Loss{kFace, 60}, Loss{kSparks, 20}})
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(b019, {loss.texture}, loss.from_tick)) << loss.texture;
}

}  // namespace
