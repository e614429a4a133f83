// The bouncing chips: the doubled step and the eased one, the damped bounces
// that end at the contact past their count, and the fade of the last ticks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_bounce_sprites.h"
#include "tests/support/fx_timeline_host.h"

namespace {

FxBounceSprite chip(uint8_t life, uint8_t flags = 0) {
    FxBounceSprite s{};
    s.life = s.life_total = life;
    s.flags = flags;
    s.texture = test_support::kTimelineHostTexture;
    s.colour = {96, 96, 176, 255};
    s.size = 1.0f;
    s.position = {0.0f, 0.0f, -50.0f};
    return s;
}

class FxBounceSprites : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }
    // One tick; the alpha of the one prim queued, -1 when none was.
    int tick(FxBounceSprite* s) {
        state->prims.clear();
        fx_bounce_sprites_tick(s, 1);
        if (state->prims.empty()) return -1;
        GfxQuadTex q;
        std::memcpy(&q, state->prims[0].bytes, sizeof q);
        FxRgba colour;
        std::memcpy(&colour, &q.colour, sizeof colour);
        return colour.a;
    }
    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxBounceSprites, APlainChipStepsTwiceItsVelocityAndAnEasedOneLessEachTick) {
    FxBounceSprite s = chip(20);
    s.velocity.y = 1.0f;
    s.gravity = -0.1f;
    tick(&s);
    EXPECT_FLOAT_EQ(s.position.y, 1.8f);

    FxBounceSprite e = chip(2, kFxBounceEased);
    e.velocity.x = 1.0f;
    e.ease_bias = 1.0f;
    tick(&e);  // age 1 of 2: cos 90 degrees, half a step eased
    EXPECT_NEAR(e.position.x, 1.5f, 1e-6f);
    tick(&e);  // age 2: cos 180 degrees, no eased part
    EXPECT_NEAR(e.position.x, 2.5f, 1e-6f);
}

TEST_F(FxBounceSprites, DampedBouncesRiseWithAThirdOfTheSpeedAndTheContactPastThemEnds) {
    FxBounceSprite s = chip(100, kFxBounceDamped | kFxBounceNoFade);
    s.bounces = 2;
    s.position.y = 0.5f;
    s.velocity.y = -1.0f;
    s.gravity = -0.5f;
    int contacts = 0;
    for (int t = 0; t < 100 && s.life > 0; ++t) {
        const uint8_t bounces = s.bounces;
        const float falling = s.velocity.y + s.gravity;
        const int alpha = tick(&s);
        if (s.bounces == bounces && s.life > 0) continue;
        ++contacts;
        EXPECT_EQ(s.position.y, 0.0f);
        EXPECT_EQ(alpha, 255) << "drawn at the contact";
        EXPECT_FLOAT_EQ(s.velocity.y, falling * -0.3f);
    }
    EXPECT_EQ(contacts, 3);
    EXPECT_EQ(s.life, 0);
    EXPECT_EQ(s.bounces, 0);
}

TEST_F(FxBounceSprites, TheAlphaFadesOverTheLastThreeTicks) {
    FxBounceSprite s = chip(5);
    s.position.y = 10.0f;
    std::vector<int> alphas;
    for (int t = 0; t < 5; ++t) alphas.push_back(tick(&s));
    EXPECT_EQ(alphas, (std::vector<int>{255, 189, 126, 63, 0}));
    EXPECT_EQ(tick(&s), -1);
}

}  // namespace
