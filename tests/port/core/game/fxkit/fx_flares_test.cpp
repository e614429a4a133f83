// The flares: a dark one greys in and out subtractively, a bright blue one
// fades in from green, and one too near the camera still grows and turns.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_flares.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxFlares : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        f = FxFlare{};
        f.life = f.total = 20;
        f.radius = 1.0f;
        f.position = {0.0f, 0.0f, -50.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The colour bytes of each drawn tick over the flare's life.
    std::vector<std::array<uint8_t, 4>> colours() {
        std::vector<std::array<uint8_t, 4>> out;
        // Ends only because each tick lowers the life: a life of 20 gives 20 entries, entry i
        // drawn at age i + 1 with 19 - i left, the last at life 0.
        while (f.life > 0) {
            state->prims.clear();
            fx_flare_pool_tick(&f, 1);
            EXPECT_EQ(state->prims.size(), 1u);
            GfxQuadTex q;
            // An empty queue makes at(0) throw, while the expectation above only records a failure
            // and goes on.
            std::memcpy(&q, state->prims.at(0).bytes, sizeof q);
            std::array<uint8_t, 4> c;
            // Copied in memory order, so index 3 is the alpha.
            std::memcpy(c.data(), &q.colour, 4);
            out.push_back(c);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxFlare f;
};

TEST_F(FxFlares, ADarkFlareGreysInAndOut) {
    f.flags = kFxFlareDark;
    const auto c = colours();
    ASSERT_EQ(c.size(), 20u);
    for (int age = 1; age <= 7; ++age) EXPECT_EQ(c[age - 1][0], 6 * age) << age;
    // Full grey holds from age 8 to life 8, which is entry 11.
    EXPECT_EQ(c[7][0], 48);
    EXPECT_EQ(c[11][0], 48);
    // Life 7 is entry 12 at 42, falling by 6 a tick to 0 at entry 19.
    for (int life = 7; life >= 0; --life) EXPECT_EQ(c[19 - life][1], 6 * life) << life;
    // The fade moves the grey alone; the alpha stays put.
    for (const auto& k : c) EXPECT_EQ(k[3], 128);
}

TEST_F(FxFlares, ABrightBlueFlareFadesInFromGreen) {
    f.flags = kFxFlareBlue;
    const auto c = colours();
    ASSERT_EQ(c.size(), 20u);
    for (int age = 1; age <= 7; ++age) {
        EXPECT_EQ(c[age - 1][3], 8 * age) << age;
        // Green gives up what the alpha gains: 120 against 8 at age 1, 72 against 56 at age 7.
        EXPECT_EQ(c[age - 1][1], 128 - 8 * age) << age;
    }
    EXPECT_EQ(c[8], (std::array<uint8_t, 4>{16, 32, 192, 64}));
    EXPECT_EQ(c[19][3], 0);
}

TEST_F(FxFlares, OneTooNearTheCameraIsNotDrawnButGrowsAndTurns) {
    // Only 0.05 ahead of the camera, which looks down -z.
    f.position.z = -0.05f;
    f.growth = 0.5f;
    f.spin = 10.0f;
    fx_flare_pool_tick(&f, 1);
    EXPECT_TRUE(state->prims.empty());
    EXPECT_EQ(f.radius, 1.5f);
    EXPECT_EQ(f.angle, 10.0f);
    EXPECT_EQ(f.life, 19);
}

}  // namespace
