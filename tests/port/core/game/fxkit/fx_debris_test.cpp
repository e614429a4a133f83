// The debris chips: a plain chip steps twice its velocity after its gravity, a
// damped chip rises with 0.3 of its speed from every contact it has a bounce
// for and ends on the next, an undamped one slides on the ground spending a
// bounce a tick, an eased one covers less than twice its velocity, the fade
// covers the last four ticks unless switched off, and a blow's throw fills
// the free records only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_debris.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxDebrisPool : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        d = FxDebris{};
        d.life = d.life0 = 20;
        d.colour = {255, 255, 255, 128};
        d.size = 1.0f;
        d.position = {0.0f, 10.0f, -100.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // Ticks the chip; true when it was drawn.
    bool tick() {
        state->prims.clear();
        fx_debris_pool_tick(&d, 1);
        return !state->prims.empty();
    }
    uint8_t drawn_alpha() const {
        GfxQuadTex q;
        std::memcpy(&q, state->prims.at(0).bytes, sizeof q);
        return static_cast<uint8_t>(q.colour >> 24);
    }

    test_support::TimelineHostState* state = nullptr;
    FxDebris d;
};

TEST_F(FxDebrisPool, ADampedChipBouncesOnceAndEndsOnItsSecondContact) {
    d.flags = kFxDebrisDamped;
    d.bounces = 1;
    d.position.y = 0.5f;
    d.velocity = {1.0f, -1.0f, 0.0f};
    ASSERT_TRUE(tick());
    EXPECT_EQ(d.position.y, 0.0f);
    EXPECT_EQ(d.bounces, 0);
    EXPECT_NEAR(d.velocity.x, 0.3f, 1e-6f);
    EXPECT_NEAR(d.velocity.y, 0.3f, 1e-6f);
    EXPECT_EQ(d.life, 19);
    d.gravity = -1.0f;
    ASSERT_TRUE(tick());  // drawn on the tick its life ends
    EXPECT_EQ(d.life, 0);
    EXPECT_FALSE(tick());
}

TEST_F(FxDebrisPool, APlainChipTakesItsGravityThenStepsTwiceItsVelocity) {
    d.position.y = 0.0f;
    d.velocity.y = 1.0f;
    d.gravity = -0.1f;
    ASSERT_TRUE(tick());
    EXPECT_FLOAT_EQ(d.position.y, 1.8f);
}

TEST_F(FxDebrisPool, DampedBouncesRiseWithAThirdOfTheSpeedAndTheContactPastThemEnds) {
    d.life = d.life0 = 100;
    d.flags = kFxDebrisDamped | kFxDebrisNoFade;
    d.bounces = 2;
    d.position.y = 0.5f;
    d.velocity.y = -1.0f;
    d.gravity = -0.5f;
    int contacts = 0;
    for (int t = 0; t < 100 && d.life > 0; ++t) {
        const uint8_t bounces = d.bounces;
        const float falling = d.velocity.y + d.gravity;
        ASSERT_TRUE(tick());
        if (d.bounces == bounces && d.life > 0) continue;
        ++contacts;
        EXPECT_EQ(d.position.y, 0.0f);
        EXPECT_EQ(drawn_alpha(), 128) << "drawn at the contact";
        EXPECT_FLOAT_EQ(d.velocity.y, falling * -0.3f);
    }
    EXPECT_EQ(contacts, 3);
    EXPECT_EQ(d.life, 0);
    EXPECT_EQ(d.bounces, 0);
}

TEST_F(FxDebrisPool, AnUndampedChipSlidesOnTheGroundSpendingABounceATick) {
    d.bounces = 2;
    d.position.y = 0.0f;
    d.velocity = {0.5f, -0.25f, 0.0f};
    for (uint8_t left : {1, 0}) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(d.bounces, left);
        EXPECT_EQ(d.position.y, 0.0f);
        EXPECT_EQ(d.velocity.y, -0.25f);
    }
    EXPECT_NEAR(d.position.x, 2.0f, 1e-6f);  // twice its velocity a tick
    EXPECT_EQ(d.life, 18);
    ASSERT_TRUE(tick());
    EXPECT_EQ(d.life, 0);
    // A y of exactly 0 after the step is no contact.
    SetUp();
    d.position.y = 1.0f;
    d.velocity.y = -0.5f;
    ASSERT_TRUE(tick());
    EXPECT_EQ(d.position.y, 0.0f);
    EXPECT_EQ(d.life, 19);
}

TEST_F(FxDebrisPool, AnEasedChipSlowsOverItsLife) {
    d.flags = kFxDebrisEased;
    d.life = d.life0 = 10;
    d.ease = 1.0f;
    d.velocity = {1.0f, 0.0f, 0.0f};
    // Tick k lies k tenths of half a turn along the curve: the factor runs from
    // just under 2 down to 1.
    double expected = 0.0;
    for (int k = 1; k <= 10; ++k) {
        tick();
        expected += 1.0 + (std::cos(k * 18.0 * M_PI / 180.0) + 1.0) / 2.0;
        EXPECT_NEAR(d.position.x, expected, 1e-4) << "tick " << k;
    }
    EXPECT_NEAR(expected, 14.5, 1e-9);  // the cosines cancel in pairs but for the last, -1
}

TEST_F(FxDebrisPool, TheFadeCoversTheLastFourTicksUnlessSwitchedOff) {
    d.life = d.life0 = 4;
    const uint8_t fading[] = {96, 64, 32, 0};  // (128 >> 2) x 3, 2, 1, 0
    for (uint8_t a : fading) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(drawn_alpha(), a);
    }
    SetUp();
    d.life = d.life0 = 2;
    d.flags = kFxDebrisNoFade;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(drawn_alpha(), 128);
    }
}

TEST_F(FxDebrisPool, AThrowFillsOnlyTheFreeRecordsWithTheBlowsColourAndOneOfItsFourTextures) {
    FxDebris pool[5] = {};
    pool[1].life = 7;  // busy: left as it is
    const uint32_t textures[4] = {11, 12, 13, 14};
    const FxDebrisThrow chips = {.colour = {1, 2, 3, 4}, .count = 6};
    fx_debris_throw(pool, 5, textures, chips, {5.0f, 6.0f, 7.0f});
    EXPECT_EQ(pool[1].life, 7);
    EXPECT_EQ(pool[1].texture, 0u);
    for (int i : {0, 2, 3, 4}) {
        const FxDebris& d = pool[i];
        EXPECT_EQ(d.life, d.life0);
        EXPECT_GE(d.life, 28);
        EXPECT_LE(d.life, 28 + 15);
        EXPECT_LE(d.delay, 15);
        EXPECT_EQ(d.flags & ~0x30, chips.flags);
        EXPECT_GE(d.texture, 11u);
        EXPECT_LE(d.texture, 14u);
        EXPECT_EQ(std::memcmp(&d.colour, &chips.colour, sizeof d.colour), 0);
        EXPECT_EQ(d.position.z, 7.0f);
        EXPECT_GE(d.velocity.y, -0.9f + 0.25f - 1e-6f);
    }
}

}  // namespace
