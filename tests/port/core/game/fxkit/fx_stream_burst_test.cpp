// The special attacks' stream and burst part: the stream's first flights and
// restarts, the raising of the hit flag, the sweep of the head point along the
// targets and the reach of the bursts, and its end with no target or with more
// targets than its arrays hold; its sprites are queued without a texture gone
// while a module runs it.
#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_stream_burst.h"
#include "tests/support/fx_bench_texture_loss.h"
#include "tests/support/fx_timeline_host.h"

namespace {

constexpr FxStrip kStrip = {64, 64, 0, 0, 64, 64};
constexpr FxRgba kColour = {112, 128, 32, 64};
constexpr FxStreamBurstLook kStreamLook = {
    .form = FxStreamForm::strips,
    .textures = {5, 5, 5, 5},
    .stream_blend = 1,
    .burst_blend = 1,
    .sweep_speed = 1280,
    .stream_speed = 643,
    .radius_v = 0.5f,
    .radius_h = 24.0f,
    .end_offset = 2.0f,
    .end_spread = 2.0f,
    .size_start = 10.0f,
    .size_growth = 8.0f,
    .size_growth_spread = 4.0f,
    .stream_strip = kStrip,
    .stream_colour = kColour,
    .burst_speed = 1024,
    .dome_h = 32.0f,
    .dome_v = 32.0f,
    .burst_size_base = 2.0f,
    .burst_size_growth = 8.0f,
    .burst_colour = kColour,
    .spark_speed = 640,
    .spark_radius_base = 1.0f,
    .spark_radius_growth = 2.5f,
    .body_size_base = 0.0f,
    .body_size_growth = 20.0f,
    .body_colour = kColour,
    .spark_strip = kStrip,
    .flare_size_base = 0.0f,
    .flare_size_growth = 20.0f,
    .flare_colour = kColour,
};

class FxStreamBurst : public testing::Test {
public:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        std::memset(&header, 0, sizeof header);
        MtxSetIdentity(header.view);
        part = std::make_unique<FxStreamBurstPart>();
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // Starts the part with `targets` targets at x = 0, 100, 200 ... (z = -50).
    void start(int32_t targets) {
        header.target_count = targets;
        ASSERT_TRUE(fx_stream_burst_start(&header, part.get(), kStreamLook));
        for (uint32_t& t : part->tex) t = test_support::kTimelineHostTexture;
        for (int32_t i = 0; i < kEffectWorkRows; ++i) {
            part->target_points[i] = {100.0f * static_cast<float>(i), 0.0f, -50.0f};
        }
    }
    // One update as a tick runs it; the prims it queued.
    size_t update() {
        header.hit = 0;
        state->prims.clear();
        fx_stream_burst_update(&header, part.get());
        return state->prims.size();
    }
    // Fades the stream, then the bursts, and runs until the part ends; the updates it took.
    int32_t run_out() {
        for (int32_t u = 0; u < 40; ++u) update();
        part->phase = kEffectPhaseFadeMiddle;
        for (int32_t u = 0; u < 40; ++u) update();
        part->phase = kEffectPhaseFadeLast;
        int32_t n = 0;
        while (part->phase != kEffectPhaseEnded && n < 200) update(), ++n;
        return n;
    }

    test_support::TimelineHostState* state = nullptr;
    EffectWorkHeader header;
    std::unique_ptr<FxStreamBurstPart> part;
};

TEST_F(FxStreamBurst, TheFirstSpriteArrivesOnTheTwentiethUpdateAndRaisesTheHit) {
    start(1);
    // Sprite 0 is captured at counter 0 and not drawn; on the next update it
    // shows at 643, with sprites 1 to 4 (staggered by 136) after it.
    EXPECT_EQ(update(), 0u);
    EXPECT_EQ(update(), 5u);
    for (int32_t u = 3; u < 20; ++u) {
        update();
        EXPECT_EQ(header.hit, 0) << "update " << u;
    }
    update();  // 643 x 20 = 12860 passes 0x3001
    EXPECT_EQ(part->stage, 1);
    EXPECT_EQ(header.hit, 1);
}

TEST_F(FxStreamBurst, AStreamCounterReachingAFullFlightRestartsBelowZero) {
    start(1);
    part->stream_counter[0] = 0x4000 - kStreamLook.stream_speed;
    part->stream_captured[0] = 1;
    update();
    EXPECT_EQ(part->stream_counter[0], -0x400);
    EXPECT_EQ(part->stream_captured[0], 0);
}

TEST_F(FxStreamBurst, TheHeadSweepsToTheLastTargetAndTheBurstsReachEveryTarget) {
    start(3);
    update();
    EXPECT_FLOAT_EQ(part->head.x, 0.0f);
    part->sweep_mode = kFxSweepMoving;
    // Two gaps at 1280 a update: 25.6 updates, then the head rests on the third target.
    for (int32_t u = 0; u < 30; ++u) update();
    EXPECT_EQ(part->sweep_index, 1);
    EXPECT_EQ(part->sweep_progress, 0x4000);
    EXPECT_EQ(part->reach_count, 1);
    update();
    EXPECT_FLOAT_EQ(part->head.x, 200.0f);
    part->sweep_mode = kFxSweepReaching;
    for (int32_t u = 0; u < 40; ++u) update();
    EXPECT_EQ(part->reach_count, 3);
    EXPECT_EQ(part->reach_progress, 0x4000);
}

TEST_F(FxStreamBurst, WithoutTargetsThePartEndsWithTheStreamAndNeverHits) {
    start(0);
    int32_t hits = 0;
    for (int32_t u = 0; u < 40; ++u) hits += (update(), header.hit);
    part->phase = kEffectPhaseFadeMiddle;
    int32_t n = 0;
    while (part->phase != kEffectPhaseEnded && n < 100) hits += (update(), header.hit), ++n;
    EXPECT_EQ(part->phase, kEffectPhaseEnded);
    EXPECT_LT(n, 30);
    EXPECT_EQ(hits, 0);
}

TEST_F(FxStreamBurst, MoreTargetsThanItsArraysHoldStillEnd) {
    start(5);
    part->sweep_mode = kFxSweepReaching;
    const int32_t n = run_out();
    EXPECT_EQ(part->phase, kEffectPhaseEnded) << "after " << n << " updates";
    EXPECT_EQ(header.hit, 0);
    EXPECT_LE(part->reach_count, kFxStreamBurstTargets);
}

}  // namespace

namespace {

// The many-spark form: a finished flight restarts at once, bursts shrink and
// their alpha doubles past half their run, and one prim per spark.
TEST_F(FxStreamBurst, TheManySparkFormRestartsAtOnceAndShrinksItsBursts) {
    FxStreamBurstLook many = kStreamLook;
    many.form = FxStreamForm::many_sparks;
    many.burst_size_base = 4.0f, many.burst_size_growth = 6.0f;
    many.burst_colour.a = 8;
    header.target_count = 1;
    ASSERT_TRUE(fx_stream_burst_start(&header, part.get(), many));
    for (uint32_t& t : part->tex) t = test_support::kTimelineHostTexture;
    EXPECT_EQ(part->stream_counter[1], -128);
    EXPECT_EQ(part->spark_counter[0][0][9], -(9 * 0x4000 / 10));
    part->stream_counter[0] = 0x4000 - kStreamLook.stream_speed;
    part->stream_captured[0] = 1;
    part->stage = 1;
    // One burst sprite at a quarter of its run and one just past half; nothing else shows.
    for (auto& row : part->burst_counter) for (int32_t& c : row) c = -1;
    for (auto& a : part->spark_counter) for (auto& b : a) for (int32_t& c : b) c = -0x4000;
    part->burst_counter[0][0] = 0x1000;
    part->burst_counter[0][1] = 0x2001;
    const size_t drawn = update();
    EXPECT_EQ(part->stream_counter[0], 0);
    ASSERT_GE(drawn, 2u);
    GfxQuadTex q0, q1;
    std::memcpy(&q0, state->prims[drawn - 2].bytes, sizeof q0);
    std::memcpy(&q1, state->prims[drawn - 1].bytes, sizeof q1);
    EXPECT_EQ(q0.colour >> 24, 8u);
    EXPECT_EQ(q1.colour >> 24, static_cast<uint32_t>(((0x4000 - 0x2001) * 8) >> 12));
    // At a quarter of its run the burst is 4 + 6 x 3/4 across its half diagonal.
    const float half = std::hypot(q0.corners[0].x - q0.corners[2].x, q0.corners[0].y - q0.corners[2].y) / 2.0f;
    EXPECT_NEAR(half, 8.5f, 1e-3f);
}

// Every module of the part refuses to start without its textures, so they go
// only after the start; each tick then queues as many prims as with them.
TEST(FxStreamBurstTextureLoss, SpritesAreQueuedWithoutATextureGoneWhileTheyRun) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;  // the part's
    };
    const Case cases[] = {
        {37, {18, 1}}, {47, {46, 18, 1}}, {48, {40}}, {71, {46, 18, 1}}, {97, {1}}, {149, {40, 1}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 10)) << "z" << c.module;
    }
}

}  // namespace
