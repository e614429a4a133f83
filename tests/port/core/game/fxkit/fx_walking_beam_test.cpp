// The walking beam: its head walks from target to target one every 32 updates
// once asked to, its front reaches the head in the eighth update of extending
// (striking and hitting in that same update), its fade holds the tail flare and
// the head rays at their sizes while their alphas run out, a beam of no length
// still gets a finite frame, and its core and rays are queued without a texture
// gone while it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_walking_beam.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "tests/support/fx_bench_texture_loss.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace fx_walking_beam_test {
namespace {

const int kFakeTexture = 0;

uint32_t take(int32_t) { return 7; }
const void* from_handle(uint32_t) { return &kFakeTexture; }
void add(const void*, int32_t) {}
int eye(Vec* out) {
    *out = {0.0f, 0.0f, 500.0f};
    return 1;
}
int set_point(int32_t, uint16_t, const GXColor*, const SblVec*, const SBL_LightPointDesc*) { return 1; }
int use(int32_t) { return 1; }

constexpr FxWalkingBeamSizes kSizes = {{10.0f, 20.0f, 15.0f, 30.0f}, 240.0f, 64.0f, 10.0f, 2.0f, 10.0f, 3.0f};

class FxWalkingBeamTest : public testing::Test {
protected:
    void SetUp() override {
        host_.texture_take = take;
        host_.texture_from_handle = from_handle;
        host_.prim_add = add;
        host_.camera_eye = eye;
        host_.light_set_point = set_point;
        host_.light_use = use;
        before_ = fx_host_installed();
        fx_host_install(&host_);
        reset();
    }
    void TearDown() override { fx_host_install(before_); }

    // A fresh beam before the header's actor and the targets.
    void reset() {
        std::memset(&header_, 0, sizeof header_);
        std::memset(&beam_, 0, sizeof beam_);
        MtxSetIdentity(header_.view);
        header_.actor_point = {0.0f, 0.0f, -300.0f};
        ASSERT_EQ(fx_walking_beam_init(&header_, &beam_, kSizes), 1);
        for (int32_t i = 0; i < kEffectWorkRows; ++i) beam_.target_pos[i] = {100.0f * i, 0.0f, -400.0f};
    }

    void run(int32_t updates) {
        for (int32_t u = 0; u < updates; ++u) fx_walking_beam_update(&header_, &beam_);
    }

    FxHost host_{};
    const FxHost* before_ = nullptr;
    EffectWorkHeader header_;
    FxWalkingBeam beam_;
};

TEST_F(FxWalkingBeamTest, TheHeadWalksOneTargetEvery32UpdatesAndStopsOnTheLast) {
    struct Case {
        int32_t targets;
        int32_t updates;  // walking updates before the one that is looked at
        float x;          // where the head stands in that update (target i at x = 100 i)
    };
    const Case cases[] = {{1, 40, 0.0f},   {2, 16, 50.0f},  {2, 31, 96.875f}, {2, 32, 100.0f}, {2, 80, 100.0f},
                          {3, 32, 100.0f}, {3, 48, 150.0f}, {3, 64, 200.0f},  {3, 100, 200.0f}};
    for (const Case& c : cases) {
        reset();
        header_.target_count = c.targets;
        beam_.moving = 1;
        run(c.updates + 1);
        EXPECT_EQ(beam_.head.x, c.x) << c.targets << " targets, update " << c.updates;
    }
}

TEST_F(FxWalkingBeamTest, TheFrontReachesTheHeadInTheEighthUpdateAndStrikesThen) {
    header_.target_count = 1;
    beam_.phase = kFxBeamExtending;
    for (int32_t u = 1; u <= 8; ++u) {
        header_.hit = 0;
        run(1);
        EXPECT_EQ(beam_.extend, 0x800 * u);
        EXPECT_EQ(beam_.phase, u < 8 ? kFxBeamExtending : kFxBeamStriking) << "update " << u;
        EXPECT_EQ(header_.hit, u < 8 ? 0 : 1) << "update " << u;
    }
}

TEST_F(FxWalkingBeamTest, TheFadeHoldsTheSizesWhileTheAlphasRunOut) {
    header_.target_count = 1;
    beam_.phase = kFxBeamStriking;
    run(30);  // the tail flare has grown full
    beam_.phase = kFxBeamFading;
    run(16);
    EXPECT_EQ(beam_.tail_flare_size, 0x3D00);
    EXPECT_EQ(beam_.head_rays_grow, 0x4400);
    EXPECT_EQ(beam_.tip_flare_size, 25728);
    EXPECT_EQ(beam_.flare_fade, 0);
    EXPECT_EQ(beam_.head_rays_fade, 0);
    // The light falls by 0x200 an update from full.
    EXPECT_EQ(beam_.light_level, 0x4000 - 16 * 0x200);
}

TEST_F(FxWalkingBeamTest, ABeamOfNoLengthGetsAFiniteFrame) {
    header_.target_count = 1;
    beam_.target_pos[0] = header_.actor_point;
    run(1);
    EXPECT_EQ(header_.root_rotation[0], 0x4000);
    EXPECT_EQ(header_.root_rotation[1], 0x4000);
    for (const auto& row : beam_.model_view) {
        for (float v : row) EXPECT_TRUE(std::isfinite(v));
    }
}

// z164 and z182 refuse to start without the beam's textures, so they go only
// after the start; each tick then queues as many prims as with them.
TEST(FxWalkingBeamTextureLoss, CoreAndRaysAreQueuedWithoutATextureGoneWhileItRuns) {
    constexpr int32_t kCoreTexture = 49, kRayTexture = 37;
    for (const int32_t module : {164, 182}) {
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(*effect_module_find(kEffectKindSpecial, module),
                                                             {kCoreTexture, kRayTexture}, 10))
            << "z" << module;
    }
}

}  // namespace
}  // namespace fx_walking_beam_test
