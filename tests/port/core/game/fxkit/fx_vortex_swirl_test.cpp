// The vortex part: its schedule, the disc's jump to double size as the blow
// lands, the hit that falls once the orbs have faded, the swirl's ring alphas
// with a transparent rim, and the orbs that never set out staying hidden.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_vortex_swirl.h"
#include "tests/support/fx_bench_texture_loss.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace fx_vortex_swirl_test {
namespace {

constexpr uint32_t kHandle = 9;
const int kFakeTextures[2] = {0, 0};

std::vector<uint32_t> g_prims;  // the tags queued
int g_copies = 0;

uint32_t take(int32_t index) { return index == 1 ? kHandle : kHandle + 1; }
const void* from_handle(uint32_t handle) { return handle == kHandle ? &kFakeTextures[0] : &kFakeTextures[1]; }
void add(const void* prim, int32_t) {
    GfxPrim head;
    std::memcpy(&head, prim, sizeof head);
    g_prims.push_back(head.tag);
}
void efb_copy(int32_t target, int32_t bucket) {
    EXPECT_EQ(target, 3);
    EXPECT_EQ(bucket, 0);
    ++g_copies;
}
int size_of(int32_t, float out[3]) {
    out[0] = 40.0f, out[1] = 40.0f, out[2] = 40.0f;
    return 1;
}

class FxVortexSwirl : public testing::Test {
protected:
    void SetUp() override {
        host_.texture_take = take;
        host_.texture_from_handle = from_handle;
        host_.prim_add = add;
        host_.efb_copy = efb_copy;
        host_.monster_size = size_of;
        before_ = fx_host_installed();
        fx_host_install(&host_);
        std::memset(&header_, 0, sizeof header_);
        MtxSetIdentity(header_.view);
        header_.target_count = 1;
        header_.root_scale = {1.0f, 1.0f, 1.0f};
        ASSERT_EQ(fx_vortex_init(&vortex_), 1);
        vortex_.target_points[0] = {0.0f, 0.0f, -200.0f};
        g_prims.clear();
        g_copies = 0;
    }
    void TearDown() override { fx_host_install(before_); }

    FxHost host_{};
    const FxHost* before_ = nullptr;
    EffectWorkHeader header_;
    FxVortexPart vortex_;
};

TEST_F(FxVortexSwirl, ScheduleRaisesThePhaseOnItsFramesAndNeverLowersIt) {
    struct Case {
        int32_t frame, before, after;
    };
    const Case cases[] = {
        {19, 0, 0},      {20, 0, 1},    {44, 1, 1},     {45, 1, 3},      {50, 1, 5},
        {79, 5, 5},      {80, 5, 6},    {80, 3, 6},     {119, 6, 6},     {120, 6, 0xFFFF},
        {150, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        vortex_.phase = c.before;
        fx_vortex_schedule(&vortex_, c.frame);
        EXPECT_EQ(vortex_.phase, c.after) << "frame " << c.frame << " from " << c.before;
    }
}

TEST_F(FxVortexSwirl, DiscJumpsToDoubleSizeWhenTheBlowLands) {
    vortex_.phase = kFxVortexWobbling;
    vortex_.disc_grow = 0x3000;
    fx_vortex_update(&header_, &vortex_);
    EXPECT_EQ(vortex_.disc_grow, 0x3200);
    EXPECT_EQ(header_.hit, 0);
    vortex_.phase = kFxVortexStriking;
    fx_vortex_update(&header_, &vortex_);
    EXPECT_EQ(vortex_.disc_grow, 0x8000);
    EXPECT_EQ(header_.hit, 1);
    vortex_.phase = kEffectPhaseFadeLast;
    fx_vortex_update(&header_, &vortex_);
    EXPECT_EQ(vortex_.disc_grow, 0x8000 - 2 * 512);
    // Every update queues the screen copy the swirl shows.
    EXPECT_EQ(g_copies, 3);
}

TEST_F(FxVortexSwirl, HitFallsOnTheUpdateWhereTheOrbsRunOutAndStaysDown) {
    vortex_.phase = kEffectPhaseFadeLast;
    vortex_.orb_alpha = 2;
    const int expected_hit[4] = {1, 0, 0, 0};
    for (int u = 0; u < 4; ++u) {
        header_.hit = 0;
        fx_vortex_update(&header_, &vortex_);
        EXPECT_EQ(header_.hit, expected_hit[u]) << "update " << u;
    }
    EXPECT_EQ(vortex_.orb_alpha, 0);
}

TEST_F(FxVortexSwirl, SwirlAlphasStepDownOutwardToATransparentRim) {
    vortex_.phase = kFxVortexStriking;
    vortex_.swirl_fade = 0x4000;
    fx_vortex_update(&header_, &vortex_);
    const uint8_t expected[9] = {255, 255, 255, 255, 255, 192, 128, 64, 0};
    for (int r = 0; r < 9; ++r) EXPECT_EQ(vortex_.swirl_ring_alpha[r], expected[r]) << "ring " << r;
}

TEST_F(FxVortexSwirl, OrbsThatNeverSetOutStayHidden) {
    // Twenty updates of gathering and halting: orbs whose start was more than
    // 20 x 256 below zero are still at 0 or below when the orbs halt.
    for (int u = 0; u < 20; ++u) {
        vortex_.phase = u < 10 ? kFxVortexGathering : kFxVortexOrbsHalting;
        fx_vortex_update(&header_, &vortex_);
    }
    int32_t hidden = 0;
    for (int32_t p : vortex_.orb_progress) hidden += p <= 0 ? 1 : 0;
    EXPECT_GT(hidden, 0);
    vortex_.phase = kFxVortexWobbling;
    fx_vortex_update(&header_, &vortex_);
    g_prims.clear();
    fx_vortex_update(&header_, &vortex_);
    // Orbs are the one-colour textured quads with the orb texture; count them by tag.
    int32_t orbs = 0;
    for (uint32_t tag : g_prims) {
        const bool one_colour = (tag & kPrimTextured) != 0 && (tag & kPrimPerVertexColour) == 0;
        orbs += one_colour && prim_kind(tag) == kPrimQuads ? 1 : 0;
    }
    EXPECT_EQ(orbs, 40 * 6 + (48 - hidden));  // the strands share the orbs' kind
}

TEST(FxVortexSwirlOrbs, OrbsWhoseTextureGoesWhileItRunsAreQueuedWithoutIt) {
    struct Case {
        int32_t module;  // a special attack
        std::set<int32_t> textures;
    };
    // Both refuse a missing texture at their start, so it goes only after it.
    const Case cases[] = {
        {270, {1}},
        {299, {1}},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindSpecial, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, 1)) << "z" << c.module;
    }
}

}  // namespace
}  // namespace fx_vortex_swirl_test
