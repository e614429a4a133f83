// The versus intro: its frame table at the points the slide, the fade and the
// zoom change, and its steps, which hold while the pictures load.
#include <gtest/gtest.h>

#include "port/core/src/game/engage/versus_intro.h"
#include "port/core/src/game/state/battle_state.h"

namespace {

TEST(VersusIntro, FrameTable) {
    // The rows fit plain ramps with the fraction cut off. Up to frame 10 the slide is 32 * (10 -
    // t), so 288 at 1 and 32 at 9, and the team's opacity is 128 * t / 10, so 115 at 9. From 30 on
    // the team loses 128 * (t - 30) / 20, which leaves 128 - 121 = 7 at 49.
    struct Case {
        int32_t t, background, team, slide;
        float scale, emblem_w;
        int32_t turn;
    } cases[] = {
        {1, 0, 12, 288, 1.0f, 588, 117964}, {9, 0, 115, 32, 1.0f, 108, 13107}, {10, 0, 128, 0, 1.0f, 48, 0},
        {20, 64, 128, 0, 1.0f, 48, 0},      {29, 121, 128, 0, 1.0f, 48, 0},   {30, 128, 128, 0, 1.0f, 48, 0},
        {40, 128, 64, 0, 1.15f, 48, 0},     {49, 128, 7, 0, 1.285f, 48, 0},   {50, 128, 0, 0, 1.0f, 48, 0},
    };
    for (const Case& c : cases) {
        const IntroFrame f = battle_intro_frame(c.t);
        EXPECT_EQ(f.background_alpha, c.background) << c.t;
        EXPECT_EQ(f.team_alpha, c.team) << c.t;
        EXPECT_EQ(f.slide, c.slide) << c.t;
        EXPECT_FLOAT_EQ(f.scale, c.scale) << c.t;
        EXPECT_FLOAT_EQ(f.emblem_w, c.emblem_w) << c.t;
        EXPECT_EQ(f.turn, c.turn) << c.t;
    }
}

TEST(VersusIntro, StepsToFiftyThenAnswersZero) {
    battle_state() = {};
    EXPECT_EQ(battle_intro_prepare(0), 1);
    EXPECT_EQ(battle_intro_draw(), 0);
    // The cap of 100 ends the loop should a step never answer 0. The step that answers 0 is not
    // counted.
    int steps = 0;
    while (battle_intro_step() && steps < 100) ++steps;
    EXPECT_EQ(steps, kIntroFrames);
    EXPECT_EQ(battle_state().intro, kIntroFrames);
    EXPECT_EQ(battle_intro_step(), 0);
    battle_intro_prepare(0);
    EXPECT_EQ(battle_state().intro, 0);
    battle_state() = {};
}

}  // namespace
