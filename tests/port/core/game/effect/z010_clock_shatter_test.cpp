// z010's schedule and its clock: the dial shows from frame 56, the hands from
// 72; the hour hand starts straight down at six o'clock and both hands point
// straight up at midnight; after frame 140 no sprite starts again. Hands and
// dial whose textures go while the clock runs are queued without them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"
#include "tests/support/fx_timeline_host.h"

namespace {

using test_support::fx_bench_prims_showing;

constexpr int32_t kHands = 61, kBeams = 37, kRibbons = 36, kDial = 60, kSparkSprites = 45;
constexpr uint32_t kDialCells = 144, kRibbonPieces = 576, kBeamCount = 64;

TEST(Z010ClockShatter, PiecesShowOnTheirFramesAndSpritesStopStarting) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, 10));
    ASSERT_EQ(run.ticks.size(), 151u);
    for (size_t t = 0; t < 10; ++t) EXPECT_EQ(run.ticks[t].prims, 0u) << t;
    for (size_t t = 10; t <= 150; ++t) {
        EXPECT_EQ(fx_bench_prims_showing(run, t, kRibbons), kRibbonPieces) << t;
        EXPECT_EQ(fx_bench_prims_showing(run, t, kBeams), kBeamCount) << t;
        EXPECT_EQ(fx_bench_prims_showing(run, t, kDial), t >= 56 ? kDialCells : 0u) << t;
        EXPECT_EQ(fx_bench_prims_showing(run, t, kHands), t >= 72 ? 2u : 0u) << t;
    }
    EXPECT_EQ(fx_bench_prims_showing(run, 10, kSparkSprites), 0u) << "sprite 0 starts at timer 0";
    EXPECT_GT(fx_bench_prims_showing(run, 40, kSparkSprites), 100u);
    for (size_t t = 142; t <= 150; ++t)
        EXPECT_LE(fx_bench_prims_showing(run, t, kSparkSprites), fx_bench_prims_showing(run, t - 1, kSparkSprites)) << t;
    EXPECT_LT(fx_bench_prims_showing(run, 150, kSparkSprites), fx_bench_prims_showing(run, 140, kSparkSprites));
}

// Runs z010 on a recording host whose every texture resolves, keeping the
// prims of tick `frame`.
class Z010Clock : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        host = fx_host();
        host.system_texture_take = [](int32_t index) { return 0x2000u + static_cast<uint32_t>(index); };
        host.texture_from_handle = [](uint32_t) -> const void* { return &texture; };
        fx_host_install(&host);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The hand quads of tick `frame`: the first prims it queues.
    std::vector<GfxQuadTex> hands_at(int32_t frame) {
        const EffectModuleDef& z010 = *effect_module_find(kEffectKindSpecial, 10);
        std::memset(work.data(), 0, work.size());
        EXPECT_EQ(z010.main(work.data(), 0), 0);
        for (int32_t t = 0; t < frame; ++t) z010.main(work.data(), kEffectCmdFrame);
        state->prims.clear();
        z010.main(work.data(), kEffectCmdFrame);
        std::vector<GfxQuadTex> out;
        for (size_t i = 0; i < 2 && i < state->prims.size(); ++i) {
            GfxQuadTex q;
            std::memcpy(&q, state->prims[i].bytes, sizeof q);
            out.push_back(q);
        }
        return out;
    }

    static inline GfxTexture texture{};
    test_support::TimelineHostState* state = nullptr;
    FxHost host{};
    std::vector<uint8_t> work = std::vector<uint8_t>(0x8000);
};

// A hand's corner 0 less its centre (the mean of the four corners).
void corner0_offset(const GfxQuadTex& q, float* dx, float* dy) {
    float mx = 0.0f, my = 0.0f;
    for (const auto& c : q.corners) mx += c.x / 4.0f, my += c.y / 4.0f;
    *dx = q.corners[0].x - mx;
    *dy = q.corners[0].y - my;
}

TEST_F(Z010Clock, TheHourHandHangsDownAtSixAndBothHandsStandUpAtMidnight) {
    float dx = 0.0f, dy = 0.0f;
    // Frame 72: 18:08, the first frame the hands show; the hour hand (half
    // width 4, half length 10) still points straight down.
    std::vector<GfxQuadTex> hands = hands_at(72);
    ASSERT_EQ(hands.size(), 2u);
    corner0_offset(hands[1], &dx, &dy);
    EXPECT_NEAR(dx, 4.0f, 1e-3f);
    EXPECT_NEAR(dy, -10.0f, 1e-3f);
    // Frame 116: midnight; the minute hand (3, 16) and the hour hand (4, 10) point up.
    hands = hands_at(116);
    ASSERT_EQ(hands.size(), 2u);
    corner0_offset(hands[0], &dx, &dy);
    EXPECT_NEAR(dx, -3.0f, 1e-3f);
    EXPECT_NEAR(dy, 16.0f, 1e-3f);
    corner0_offset(hands[1], &dx, &dy);
    EXPECT_NEAR(dx, -4.0f, 1e-3f);
    EXPECT_NEAR(dy, 10.0f, 1e-3f);
}

TEST(Z010ClockShatter, PiecesWhoseTexturesGoAreQueuedWithoutThem) {
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(*effect_module_find(kEffectKindSpecial, 10),
                                                         {kHands, kBeams, kRibbons, kDial, kSparkSprites}, 10));
}

}  // namespace
