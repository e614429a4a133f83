// Sprite shells of the special attacks: waiting sprites park at the source,
// sprites fly out to the shell's radius and fade over the second half of their
// life, boosted sprites fly farther, and flickering sets change on odd frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_sprite_shell.h"

namespace {

constexpr int32_t kShellSprites = 6;

class FxSpriteShellLayout : public testing::Test {
protected:
    void SetUp() override {
        for (int32_t i = 0; i < kShellSprites; ++i) bases[i] = {100.0f, 0.0f, 0.0f};
        shell = {kShellSprites, timers, boosts, bases, {1.0f, 2.0f, 3.0f}, 4.0f, 8.0f, 4.0f, 1.0f, 1.0f, 1.0f, false,
                 0x80, 0.0f, 1.2f, 0.7f, 0};
    }
    void lay() { fx_sprite_shell_layout(shell, positions, sizes, alphas); }
    float distance(int32_t i) const {
        const float dx = positions[i].x - bases[i].x, dy = positions[i].y - bases[i].y, dz = positions[i].z - bases[i].z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    int32_t timers[kShellSprites] = {-5, 0, 0x1000, 0x2000, 0x3000, 0x7000};
    int16_t boosts[kShellSprites] = {};
    Vec bases[kShellSprites];
    FxSpriteShell shell;
    Vec positions[kShellSprites];
    float sizes[kShellSprites];
    uint8_t alphas[kShellSprites];
};

TEST_F(FxSpriteShellLayout, WaitingSpritesParkAtTheSourceAndOthersKeepTheirBase) {
    lay();
    for (int32_t i = 0; i < kShellSprites; ++i) {
        const bool waiting = timers[i] <= 0;
        EXPECT_EQ(bases[i].x, waiting ? 1.0f : 100.0f) << i;
        if (waiting) {
            EXPECT_NEAR(distance(i), shell.radius, 1e-4f) << i;  // at rest on the shell's inner radius
            EXPECT_FLOAT_EQ(sizes[i], shell.size) << i;
        }
    }
}

TEST_F(FxSpriteShellLayout, SpritesReachTheShellAtTheEndAndFadeOverTheSecondHalf) {
    lay();
    // Sprite 5's timer is past the end of life: clamped there, at the full swing and gone.
    EXPECT_NEAR(distance(5), shell.radius + shell.radius_amp, 1e-4f);
    EXPECT_GT(distance(5), distance(4));
    const uint8_t expected[kShellSprites] = {0x80, 0x80, 0x80, 0x80, 0x40, 0};
    for (int32_t i = 0; i < kShellSprites; ++i) EXPECT_EQ(alphas[i], expected[i]) << i;
}

TEST_F(FxSpriteShellLayout, BoostedSpritesFlyFartherAndMayDoubleTheirSwing) {
    lay();
    const float plain_size = sizes[5];
    boosts[5] = 1;
    lay();
    EXPECT_NEAR(distance(5), shell.radius + shell.radius_amp * shell.boost_factor, 1e-3f);
    EXPECT_FLOAT_EQ(sizes[5], plain_size);
    shell.boost_doubles_size = true;
    lay();
    EXPECT_FLOAT_EQ(sizes[5], plain_size + shell.size_amp);  // at the end of life the swing counts whole
}

TEST_F(FxSpriteShellLayout, FlickerScalesOnlyOddFramesOfAFlickeringSet) {
    struct Case {
        float flicker;
        int32_t frame;
        bool scaled;
    };
    lay();
    const float size = sizes[3];
    for (const Case& c : {Case{0.0f, 1, false}, Case{1.0f, 2, false}, Case{1.0f, 3, true}, Case{1.0f, -1, true}}) {
        shell.flicker = c.flicker;
        shell.frame = c.frame;
        lay();
        EXPECT_FLOAT_EQ(sizes[3], c.scaled ? size * 1.2f : size) << c.frame;
        EXPECT_EQ(alphas[3], c.scaled ? 0x59 : 0x80) << c.frame;  // 128 x 0.7 truncated
    }
}

}  // namespace
