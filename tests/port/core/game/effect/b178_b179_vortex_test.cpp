// b178's and b179's schedules as the bench sees them: what each tick queues
// and when each layer starts, stops and ends. A texture gone while they run
// leaves their quads queued without it. b179's lens ends the screen copy of its
// target's render only when that render drew something, and keeps the handle of
// the screen's copy it draws with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::fx_bench_prims_showing;
using test_support::FxBenchRun;

constexpr size_t kTicks = 2001;  // the tick of frame 2000 ends both

using test_support::bench_lines::lines_starting;

// The prims of a tick queued into `bucket` that show battle effect texture `texture`.
uint32_t prims_in(const test_support::FxBenchTick& tick, int32_t bucket, int32_t texture) {
    uint32_t n = 0;
    for (const std::string& l : tick.lines) {
        int32_t b = 0, shown = 0;
        unsigned tag = 0;
        if (std::sscanf(l.c_str(), "prim %d %x %d", &b, &tag, &shown) == 3 && b == bucket && shown == texture) ++n;
    }
    return n;
}

TEST(B178VortexGrid, GridAndStreaksDrawEveryTickAndTheMotesStopAfterFrame63) {
    constexpr int32_t kGridTexture = 1, kStreakTexture = 36, kMoteTexture = 58;
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 178));
    ASSERT_EQ(run.ticks.size(), kTicks);
    EXPECT_EQ(run.start_lines.front(), "overlay 4");
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        EXPECT_EQ(fx_bench_prims_showing(run, t, kGridTexture), 900u) << "tick " << t;
        EXPECT_EQ(prims_in(run.ticks[t], -1, kGridTexture), 900u) << "tick " << t << ": the grid is the backdrop";
        EXPECT_EQ(fx_bench_prims_showing(run, t, kStreakTexture), 240u) << "tick " << t;
        EXPECT_EQ(lines_starting(run.ticks[t], "efb 3 "), 2u) << "tick " << t;
    }
    // Mote 0 starts at level 0 and so waits a tick; eleven motes have turned
    // positive after the first step.
    EXPECT_EQ(fx_bench_prims_showing(run, 0, kMoteTexture), 0u);
    EXPECT_EQ(fx_bench_prims_showing(run, 1, kMoteTexture), 11u);
    // The last step is taken on the tick of frame 63; every later tick draws the same motes.
    const uint32_t resting = fx_bench_prims_showing(run, 64, kMoteTexture);
    EXPECT_GT(resting, 0u);
    EXPECT_NE(fx_bench_prims_showing(run, 63, kMoteTexture), 0u);
    for (size_t t = 64; t < run.ticks.size(); t += 97)
        EXPECT_EQ(fx_bench_prims_showing(run, t, kMoteTexture), resting) << "tick " << t;
    EXPECT_EQ(run.ticks.back().result, kEffectAnswerFinished);
}

TEST(B178VortexGrid, MissingTextureEndsTheStartAndTheEpilogClearsTheOverlay) {
    test_support::FxBenchOptions options;
    options.missing_textures = {1};
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 178), options);
    EXPECT_EQ(run.start_result, kEffectAnswerFinished);
    EXPECT_TRUE(run.ticks.empty());
    EXPECT_EQ(run.epilog_lines, std::vector<std::string>{"overlay 0"});
}

TEST(B178VortexGrid, GridAndStreaksAreQueuedWithoutATextureGoneWhileItRuns) {
    constexpr int32_t kGridTexture = 1, kStreakTexture = 36;
    const EffectModuleDef& b178 = *effect_module_find(kEffectKindBasic, 178);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(b178, {kGridTexture, kStreakTexture}, 5, 40));
}

TEST(B179WarpMirage, WhirlpoolUnwindsAndFadesThenRaysOpen) {
    constexpr int32_t kRayTexture = 37, kMoteTexture = 58;
    constexpr int32_t kScreenCopy = -2;  // copy target 3 rather than a battle effect texture
    // Twist falls from the tick of frame 50 for 171 ticks, then the mesh fades in 16.
    constexpr size_t kLastMesh = 235;
    // The phase that opens the rays is set after the tick of frame 470; the rays
    // grow from the next tick and show from the one after.
    constexpr size_t kFirstRays = 472;
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 179));
    ASSERT_EQ(run.ticks.size(), kTicks);
    EXPECT_EQ(run.textures, (std::vector<int32_t>{23, 37, 18, 58, 45, 36}));
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const auto& tick = run.ticks[t];
        // Eight lens layers, and the 496 whirlpool quads while it lasts.
        const uint32_t copies = 8 + (t <= kLastMesh ? 496 : 0);
        EXPECT_EQ(fx_bench_prims_showing(run, t, kScreenCopy), copies) << "tick " << t;
        EXPECT_EQ(fx_bench_prims_showing(run, t, kRayTexture), t >= kFirstRays ? 32u : 0u) << "tick " << t;
        EXPECT_EQ(lines_starting(tick, "render 4"), 1u) << "tick " << t << ": the target's row";
        EXPECT_EQ(lines_starting(tick, "copy keep"), 1u) << "tick " << t;
    }
    EXPECT_EQ(fx_bench_prims_showing(run, 0, kMoteTexture), 0u);
    EXPECT_GT(fx_bench_prims_showing(run, 1, kMoteTexture), 0u);
}

TEST(B179WarpMirage, AlphaResetRunsAsOneLinkedRunBeforeThePrims) {
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 179));
    ASSERT_FALSE(run.ticks.empty());
    const std::vector<std::string>& lines = run.ticks[0].lines;
    size_t at = 0;
    while (at < lines.size() && lines[at] != "run") ++at;
    ASSERT_LT(at + 6, lines.size());
    EXPECT_EQ(lines[at + 1], "colour 0");
    EXPECT_EQ(lines[at + 2], "alpha 1");
    EXPECT_EQ(lines[at + 3].rfind("prim run 00027130 -1 ", 0), 0u) << lines[at + 3];
    EXPECT_EQ(lines[at + 4], "alpha -1");
    EXPECT_EQ(lines[at + 5], "colour -1");
    EXPECT_EQ(lines[at + 6], "link -1");
}

TEST(B179WarpMirage, StartEndsWhenTheAuxTextureIsMissing) {
    test_support::FxBenchOptions options;
    options.missing_textures = {23};
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 179), options);
    EXPECT_EQ(run.start_result, kEffectAnswerFinished);
    EXPECT_EQ(run.textures, std::vector<int32_t>{23});
}

TEST(B179WarpMirage, RaysAreQueuedWithoutATextureGoneWhileItRuns) {
    constexpr int32_t kRayTexture = 37;
    // The rays show from tick 472.
    const EffectModuleDef& b179 = *effect_module_find(kEffectKindBasic, 179);
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(b179, {kRayTexture}, 480, 500));
}

// A tick's lines from its model render up to the screen's copy.
std::vector<std::string> lens_lines(const test_support::FxBenchTick& tick) {
    const auto render = std::find_if(tick.lines.begin(), tick.lines.end(),
                                     [](const std::string& line) { return line.rfind("render ", 0) == 0; });
    const auto keep = std::find(render, tick.lines.end(), "copy keep");
    return {render, keep == tick.lines.end() ? keep : keep + 1};
}

// Where the lens keeps the handle it draws with, in b179's work area.
constexpr uint32_t kLensTextureWord = 800;

// The lens keeps the screen copy's handle whether or not the target drew.
TEST(B179WarpMirage, TheLensEndsTheRendersCopyOnlyWhenItDrewAndKeepsTheScreenCopysHandle) {
    struct Case {
        const char* name;
        bool empty_masks;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the target drawn", false, {"render 4", "copy end", "copy keep"}},
        {"no target to draw", true, {"render -1", "copy keep"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FxBenchOptions options;
        options.empty_masks = c.empty_masks;
        options.max_ticks = 2;
        options.watched_words = {kLensTextureWord};
        const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 179), options);
        ASSERT_EQ(run.start_result, 0);
        ASSERT_EQ(run.ticks.size(), 2u);
        for (const test_support::FxBenchTick& tick : run.ticks) {
            EXPECT_EQ(lens_lines(tick), c.lines);
            EXPECT_EQ(tick.words, std::vector<uint32_t>{test_support::fx_bench_screen_copy_handle()});
        }
    }
}

}  // namespace
