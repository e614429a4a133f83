// The travelling bolt and its splash: the target point's run along three
// targets, the bolt's own raise to 5 with the hit, its sizes in the last fade,
// the flat trail ribbon's width and its segments too short to draw, and the
// bolt's and the splash's quads queued without a texture gone while they run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_bolt_splash_module.h"
#include "tests/support/fx_bench_texture_loss.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxTravelBolt : public testing::Test {
public:
    void SetUp() override {
        test_support::timeline_host_install();
        std::memset(&header, 0, sizeof header);
        MtxSetIdentity(header.view);
        part = std::make_unique<FxTravelBoltPart>();
        ASSERT_TRUE(fx_travel_bolt_start(&header, part.get(), kFxTravelBoltLook));
        header.actor_point = {0.0f, 10.0f, -100.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }
    void update() {
        header.hit = 0;
        fx_travel_bolt_update(&header, part.get());
    }
    EffectWorkHeader header;
    std::unique_ptr<FxTravelBoltPart> part;
};

bool same(const Vec& a, const Vec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(FxTravelBolt, TheTargetPointRunsSixteenUpdatesALegAndStopsAtTheLast) {
    header.target_count = 3;
    const Vec t[3] = {{0.0f, 0.0f, -50.0f}, {100.0f, 0.0f, -50.0f}, {200.0f, 0.0f, -80.0f}};
    for (int i = 0; i < 3; ++i) part->target[i] = t[i];
    update();
    part->travel_flag = 1;  // set at the end of this first update's tick
    update();
    EXPECT_TRUE(same(part->travel_point, t[0]));
    update();
    EXPECT_FALSE(same(part->travel_point, t[0]));
    for (int u = 3; u <= 17; ++u) update();
    EXPECT_TRUE(same(part->travel_point, t[1]));
    for (int u = 18; u <= 33; ++u) update();
    EXPECT_TRUE(same(part->travel_point, t[2]));
    for (int u = 0; u < 5; ++u) update();
    EXPECT_TRUE(same(part->travel_point, t[2]));
}

TEST_F(FxTravelBolt, TheHeadArrivesOnItsEighthRunningUpdateAndTheLastFadeHoldsItsSizes) {
    header.target_count = 1;
    part->target[0] = {0.0f, 0.0f, -50.0f};
    part->phase = kFxBoltRunning;
    for (int u = 0; u < 7; ++u) {
        update();
        EXPECT_EQ(part->phase, kFxBoltRunning) << u;
        EXPECT_EQ(header.hit, 0) << u;
    }
    update();
    EXPECT_EQ(part->phase, kFxTravelBoltArrived);
    EXPECT_EQ(header.hit, 1);
    for (int u = 0; u < 30; ++u) update();
    part->phase = kEffectPhaseFadeLast;
    update();
    EXPECT_EQ(part->head_glow, 25728);
    EXPECT_EQ(part->tail_glow, 0x4000 - 768);
    EXPECT_EQ(part->burst_size[1], 17408);
    update();
    EXPECT_EQ(part->burst_size[1], 17408);
    EXPECT_EQ(header.hit, 1);
}

TEST(FxFlatRibbon, LiesFlatAcrossTheSegmentAndRefusesSegmentsShorterThanHalfAUnit) {
    Vec c[16];
    EXPECT_EQ(fx_flat_ribbon(c, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f}, 2.0f, 1.0f, 3.0f), 1);
    // Across a segment along z the side is x, at the height of the ends.
    EXPECT_FLOAT_EQ(std::abs(c[0].x), 2.0f);
    EXPECT_FLOAT_EQ(c[0].y, 0.0f);
    EXPECT_FLOAT_EQ(std::abs(c[3].x), 1.0f);
    EXPECT_FLOAT_EQ(std::abs(c[8].x), 6.0f);
    EXPECT_EQ(fx_flat_ribbon(c, {0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.3f}, 2.0f, 1.0f, 3.0f), 0);
    // A vertical segment has no width.
    EXPECT_EQ(fx_flat_ribbon(c, {0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, 2.0f, 1.0f, 3.0f), 1);
    EXPECT_TRUE(same(c[0], Vec{0.0f, 0.0f, 0.0f}));
}

// z064, z068 and z154 refuse to start without these textures, so they go only
// after the start; each tick then queues as many prims as with them.
TEST(FxBoltSplashTextureLoss, QuadsWhoseTextureGoesWhileTheyRunAreQueuedWithoutIt) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;
    };
    // The bolt's tube 18 and rays 37; the splash's first sprites 40 and second 18.
    const Case cases[] = {
        {64, {18, 37, 40}},
        {68, {18, 37, 40}},
        {154, {18, 37, 40}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 10)) << "z" << c.module;
    }
}

}  // namespace
