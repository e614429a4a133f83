// Spinning sprites (their diamond, turn, eased motion, blink and cells) and the
// crossed-quad columns (their byte ring, growth and depth flag).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "tests/support/fx_timeline_host.h"

namespace {

// Runs hand-built sprite and column records through their tick functions and checks the quads that
// reach a test host. The fixture installs the host before a test and keeps a pointer to its state,
// where queued prims pile up until the test clears them. The raw bytes are then decoded as
// GfxQuadTex values.
constexpr uint32_t kCompareAlwaysBit = 0x40000000u;

class FxSpinColumns : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<GfxQuadTex> queued() const {
        std::vector<GfxQuadTex> out;
        for (const auto& q : state->prims) {
            GfxQuadTex p;
            std::memcpy(&p, q.bytes, sizeof p);
            out.push_back(p);
        }
        return out;
    }
    static FxSpinSprite spin(uint8_t life, uint8_t flags = 0) {
        FxSpinSprite s{};
        s.life = s.total = life;
        s.flags = flags;
        s.texture = test_support::kTimelineHostTexture;
        s.colour = {0xFF, 0xFF, 0xFF, 0xFF};
        s.size = 1.5f;
        s.position = {0.0f, 10.0f, -100.0f};
        return s;
    }

    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxSpinColumns, ASpriteStandsAsADiamondAndTurnsWithItsAge) {
    FxSpinSprite s[2] = {spin(10), spin(10)};
    s[1].spin = 90.0f;  // one tick of age: a quarter turn on
    fx_spin_sprites_tick(s, 2, FxEaseAngle::pi_age_over_life);
    const auto q = queued();
    ASSERT_EQ(q.size(), 2u);
    // A size of 1.5 reaches 3 units from the centre at (0, 10), and the corners run right, top,
    // left, bottom.
    const float xs[4] = {3, 0, -3, 0}, ys[4] = {10 + 0.0f, 13, 10, 7};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(q[0].corners[k].x, xs[k], 1e-5f) << k;
        EXPECT_NEAR(q[0].corners[k].y, ys[k], 1e-5f) << k;
        // After a quarter turn corner k stands where the unturned sprite has corner k + 1, so
        // corner 0 goes from right to top.
        EXPECT_NEAR(q[1].corners[k].x, q[0].corners[(k + 1) % 4].x, 1e-5f) << k;
    }
}

TEST_F(FxSpinColumns, MotionEasesOutAndTheGroundEndsASprite) {
    FxSpinSprite s[1] = {spin(4)};
    s[0].velocity = {1.0f, 0.0f, 0.0f};
    std::vector<float> xs;
    for (int t = 0; t < 4; ++t) {
        fx_spin_sprites_tick(s, 1, FxEaseAngle::pi_age_over_life);
        xs.push_back(s[0].position.x);
    }
    // The step is the velocity times (1 + cos(pi * age / life)) / 2, which for ages 1 to 4 of 4
    // gives about 0.85, 0.5, 0.15 and 0.
    EXPECT_GT(xs[0], xs[1] - xs[0]);          // the first step is the longest
    EXPECT_NEAR(xs[3], xs[2], 1e-6f);         // fully eased at the end
    FxSpinSprite falling[1] = {spin(20)};
    falling[0].position.y = 0.5f;
    falling[0].velocity.y = -2.0f;
    state->prims.clear();
    fx_spin_sprites_tick(falling, 1, FxEaseAngle::pi_age_over_life);
    // A step of nearly -2 from a height of 0.5 crosses the ground, which frees the record but
    // still queues its quad on that tick.
    EXPECT_EQ(state->prims.size(), 1u);
    EXPECT_EQ(falling[0].life, 0);
}

// A sprite of life 8 at age 7, where the two orders of its ease angle part:
// its step follows the order the module names (worked out apart).
TEST_F(FxSpinColumns, ASpriteEasesInTheOrderItsModuleNames) {
    struct Case {
        FxEaseAngle form;
        float x;
    };
    // Both forms put the angle at 157.5 degrees and the step near 0.038. They part only in the
    // last bits, so the comparison below has to be exact.
    for (const Case& c : {Case{FxEaseAngle::degrees_of_life, 0x1.37ca20p-5f}, Case{FxEaseAngle::pi_age_over_life, 0x1.37ca00p-5f}}) {
        FxSpinSprite s[1] = {spin(8)};
        s[0].life = 2;  // age 7 after this tick's step
        s[0].position.x = 0.0f;
        s[0].velocity = {1.0f, 0.0f, 0.0f};
        fx_spin_sprites_tick(s, 1, c.form);
        EXPECT_EQ(s[0].position.x, c.x);
    }
}

TEST_F(FxSpinColumns, BlinkHalvesOddLivesAndACellOverridesTheMirror) {
    FxSpinSprite s[1] = {spin(20, kFxSpinBlink | kFxSpinMirror)};
    s[0].cell = 9;
    std::vector<int> alphas;
    for (int t = 0; t < 6; ++t) {
        state->prims.clear();
        fx_spin_sprites_tick(s, 1, FxEaseAngle::pi_age_over_life);
        alphas.push_back(queued()[0].colour >> 24);
    }
    // Odd lives show half of 0xFF. Even ones show all of it until life falls below 16, where alpha
    // is life times 15; at life 15 the blink wins over the fade.
    EXPECT_EQ(alphas, (std::vector<int>{0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 14 * 15}));  // lives 19 .. 14
    EXPECT_EQ(queued()[0].corners[1].s, 0.75f);
}

TEST_F(FxSpinColumns, ColumnsReadTheirBytesAsARingAndStretchWithAge) {
    struct Work {
        FxCrossColumns set;
        uint8_t bytes[256];
    } w{};
    // Each byte starts as its own index, so an expected value shows which bytes it came from. A
    // column takes six bytes: after 250 the next starts at 256, which wraps to 0, and the third at
    // 6.
    for (int i = 0; i < 256; ++i) w.bytes[i] = static_cast<uint8_t>(i);
    w.bytes[250] = 200, w.bytes[251] = 100;  // column 0: h = 100
    w.bytes[0] = 7, w.bytes[1] = 7;          // column 1: h = 0, drawn flat
    w.set.life = w.set.total = 30;
    w.set.count = 3;
    w.set.first = 250;
    w.set.rise = 1.0f;
    w.set.spread = 255.0f;
    w.set.half_width = 0.5f;
    w.set.texture = test_support::kTimelineHostTexture;
    w.set.colour = {0xFF, 0xFF, 0xFF, 0xFF};
    w.set.position = {0.0f, 0.0f, -100.0f};
    fx_cross_columns_link(&w.set, w.bytes);
    fx_cross_columns_tick(&w.set, 1);
    auto q = queued();
    ASSERT_EQ(q.size(), 6u);
    EXPECT_NEAR(q[0].corners[0].y, 2.0f * 100.0f / 255.0f, 1e-5f);  // age 2 on the first drawn tick
    EXPECT_NEAR(q[0].corners[0].x, (252 - 253) - 0.5f, 1e-4f);
    EXPECT_EQ(q[2].corners[0].y, q[2].corners[3].y);  // flat, not left out
    EXPECT_NEAR(q[4].corners[0].y, 2.0f * (6.0f - 7.0f) / 255.0f, 1e-5f);  // column 2 starts at byte 6
    // Bit 0x40 of byte 3 is kCompareAlwaysBit in a little-endian word; it is set while the depth
    // flag is absent.
    EXPECT_NE(state->prims[0].bytes[3] & 0x40, 0);
    state->prims.clear();
    w.set.flags = kFxColumnsDepthTested;
    fx_cross_columns_tick(&w.set, 1);
    q = queued();
    EXPECT_NEAR(q[0].corners[0].y, 3.0f * 100.0f / 255.0f, 1e-5f);
    EXPECT_EQ(q[0].head.tag & kCompareAlwaysBit, 0u);
}

}  // namespace
