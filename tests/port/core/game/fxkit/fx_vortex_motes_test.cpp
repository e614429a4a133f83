// The vortex motes: staggered starts, the alpha ramp of the first half of a
// spiral, the colour darkened with the alpha or kept whole, and a mote that
// arrives starting again round the current home point; motes whose texture
// goes while b178 or b179 runs are queued without it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_vortex_motes.h"
#include "tests/support/fx_bench_texture_loss.h"
#include "tests/support/fx_timeline_host.h"

namespace {

constexpr FxVortexMotesLook kMotesLook = {.step = 903, .orbit_step = 130, .spin = 32, .radius_min = 4.0f,
                                     .radius = 512.0f, .size_min = 4.0f, .size = 300.0f, .wobble = 32.0f,
                                     .rgba = {112, 96, 112, 32}};

class FxVortexMotesTest : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        std::memset(&m, 0, sizeof m);
        fx_vortex_motes_init(&m, kMotesLook);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    test_support::TimelineHostState* state = nullptr;
    FxVortexMotes m;
    FxVortexMoteTick laid;
};

TEST_F(FxVortexMotesTest, StartsAreStaggeredAndTheAlphaRampsOverHalfTheSpiral) {
    EXPECT_EQ(m.level[0], 0);
    EXPECT_EQ(m.level[1], -85);
    EXPECT_EQ(m.level[191], -16298);
    m.level[0] = 4096, m.level[1] = 8192, m.level[2] = 12000;
    fx_vortex_motes_points(&m, 0, {1.0f, 2.0f, 3.0f}, &laid);
    EXPECT_EQ(laid.alpha[0], 16);
    EXPECT_EQ(laid.alpha[1], 32);
    EXPECT_EQ(laid.alpha[2], 32);
    // A mote not yet started sits on the home point's sphere at the full radius.
    EXPECT_EQ(m.home[3].x, 1.0f);
    const Vec& p = laid.position[3];
    const float r = std::sqrt((p.x - 1.0f) * (p.x - 1.0f) + (p.y - 2.0f) * (p.y - 2.0f) + (p.z - 3.0f) * (p.z - 3.0f));
    EXPECT_NEAR(r, 516.0f, 0.05f);
}

TEST_F(FxVortexMotesTest, ColourIsDarkenedWithTheAlphaOrKeptWhole) {
    for (int32_t& level : m.level) level = 0;
    m.level[1] = 4096;
    fx_vortex_motes_points(&m, 0, {0.0f, 0.0f, -500.0f}, &laid);
    const Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    struct Case {
        bool scaled;
        FxRgba colour;
    };
    for (const Case& c : {Case{true, {56, 48, 56, 16}}, Case{false, {112, 96, 112, 16}}}) {
        state->prims.clear();
        fx_vortex_motes_draw(m, laid, identity, test_support::kTimelineHostTexture, 0, c.scaled);
        ASSERT_EQ(state->prims.size(), 1u) << "only the mote in flight";
        GfxQuadTex q;
        std::memcpy(&q, state->prims[0].bytes, sizeof q);
        FxRgba colour;
        std::memcpy(&colour, &q.colour, sizeof colour);
        EXPECT_EQ(colour.r, c.colour.r);
        EXPECT_EQ(colour.g, c.colour.g);
        EXPECT_EQ(colour.a, c.colour.a);
        EXPECT_EQ(state->prims[0].bucket, 0);
    }
}

TEST_F(FxVortexMotesTest, AnArrivedMoteStartsAgainRoundTheNewHome) {
    m.level[5] = 16000;
    m.home[5] = {9.0f, 9.0f, 9.0f};
    fx_vortex_motes_step(&m, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(m.level[5], 16000 + 903 - 16384);
    EXPECT_EQ(m.home[5].x, 1.0f);
    EXPECT_EQ(m.level[6], 903 - 16384 * 6 / 192);
}

// Both modules refuse to start without the motes' texture, so it goes only
// after the start; each tick then queues as many prims as with it. The first
// ticks tell: the motes show from tick 1.
TEST(FxVortexMotesTextureLoss, MotesAreQueuedWithoutATextureGoneWhileTheyRun) {
    constexpr int32_t kMoteTexture = 58;
    for (const int32_t module : {178, 179}) {
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(*effect_module_find(kEffectKindBasic, module),
                                                             {kMoteTexture}, 5, 200))
            << "b" << module;
    }
}

}  // namespace
