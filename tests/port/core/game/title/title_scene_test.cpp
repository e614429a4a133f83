// The title scene's update: the intro's key table and prompt, the menus with
// their settled-fade input rule, the story count, the white flash, the return
// from a challenge and the demonstration's draws.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/title/title_scene.h"
#include "port/core/src/game/title/title_state.h"
#include "tests/support/model_fixture.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/sbl_heap.h"

namespace {

using test_support::pad_buttons::kA, test_support::pad_buttons::kB, test_support::pad_buttons::kStart,
    test_support::pad_buttons::kUp, test_support::pad_buttons::kDown, test_support::pad_buttons::kLeft,
    test_support::pad_buttons::kRight;
// Passed to title_enter for a plain start; the return from a challenge passes -1 instead.
constexpr int32_t kSkipLoading = 2;

// TitleState keeps its step as a byte, so the enum is converted before it is stored or compared.
uint8_t st(TitleStep s) { return static_cast<uint8_t>(s); }

// Fixture for the title's update. A test puts the shared state straight into the step it wants,
// runs title_update one frame at a time through the helpers, and checks the state, the save or the
// models. Nothing here draws.
class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_config_init();
        // Gives each test new model memory, so that the hero tests can create the same rows again.
        model_test_memory_anew();
        effect_camera_init();
        fade_stop_all();
        save_new_game();
        save_set_cleared(0);
        title_enter(kSkipLoading);
        // Starts with all buttons up, so that the first button a test presses counts as new.
        pads_.frame(0);
    }
    TitleState& t = title_state();
    // One update with these buttons pressed (a frame without them comes first, so each is new).
    void press(uint32_t buttons) {
        pads_.frame(0);
        pads_.frame(buttons);
        title_update();
    }
    void idle_update() {
        pads_.frame(0);
        title_update();
    }
    // Moves the menu's values to their targets, so that the next press is read.
    void settle(int frames = 20) {
        // A menu fade moves by 8 a frame, so 128 takes 16 updates and the default of 20 leaves a
        // few spare.
        for (int i = 0; i < frames; ++i) idle_update();
    }
    test_support::GamePadFrames pads_;
};

TEST_F(TitleTest, EnteringClearsTheViewTestThatTheSceneResetSetsOnTheHeroRows) {
    // Row 16 is created beside the hero rows 17 to 19 as a control: title_enter must leave its
    // flag alone.
    for (int32_t row = 16; row <= 19; ++row) ASSERT_EQ(model_slot_create(row), 1);
    model_rows_reset();
    for (int32_t row = 16; row <= 19; ++row) ASSERT_TRUE(model_slot(row)->flags & kModelCull) << row;
    title_enter(kSkipLoading);
    EXPECT_TRUE(model_slot(16)->flags & kModelCull) << "not a hero row";
    for (int32_t row = 17; row <= 19; ++row) EXPECT_FALSE(model_slot(row)->flags & kModelCull) << row;
}

TEST_F(TitleTest, KeyRowsGiveTheTablesValues) {
    // Each row starts from an empty state, so the values must follow from the counter alone, not
    // from earlier frames. Field 0, for example, is 64 at 15, full at 30 and back to 64 at 65.
    // Counter 147 pins a dip to 120 that lasts one frame between two values of 128.
    struct Case {
        uint16_t counter;
        int field;  // 0..8 intro_alpha, -1 cover
        uint8_t expected;
    } cases[] = {
        {15, 0, 64},   {30, 0, 128}, {65, 0, 64},   {45, -1, 80},  {146, 3, 128}, {147, 3, 120},
        {148, 3, 128}, {149, 3, 128}, {150, 5, 71}, {189, 5, 64},  {245, 8, 64},  {305, 8, 80},
        {320, 8, 32},  {335, 8, 80},  {349, 8, 124}, {0, 8, 0},
    };
    for (const Case& c : cases) {
        TitleState s{};
        s.counter = c.counter;
        title_apply_fade_keys(s);
        EXPECT_EQ(c.field < 0 ? s.cover : s.intro_alpha[c.field], c.expected) << "counter " << c.counter;
    }
}

TEST_F(TitleTest, WithoutAMoviePlayerTheOpeningGoesStraightToTheIntro) {
    t.state = st(TitleStep::opening_stream);
    // With no movie ready, the first update leaves the opening without setting either movie flag,
    // and the second passes through lift_black to the intro.
    t.movie_ready = 0;
    idle_update();
    EXPECT_EQ(t.state, st(TitleStep::lift_black));
    EXPECT_EQ(t.flags & (kTitleMovieTimed | kTitleMovieShown), 0);
    idle_update();
    EXPECT_EQ(t.state, st(TitleStep::intro));
}

TEST_F(TitleTest, StartJumpsToThePromptThenOpensTheMainMenuFromCounter260) {
    t.state = st(TitleStep::intro);
    t.counter = 100;
    press(kStart);
    EXPECT_EQ(t.counter, 231);  // jumped to 230, then the intro's own step
    EXPECT_EQ(t.state, st(TitleStep::intro));
    t.counter = 240;
    press(kStart);
    EXPECT_EQ(t.state, st(TitleStep::intro)) << "Start between 230 and 259 is ignored";
    // Sets the counter by hand to the first value at which Start opens the menu; 240 above lies in
    // the range where it is ignored.
    t.counter = 260;
    press(kStart);
    EXPECT_EQ(t.state, st(TitleStep::main_menu));
}

TEST_F(TitleTest, FifteenPromptLoopsWithoutStartStartTheDemonstration) {
    t.state = st(TitleStep::intro);
    // The first pass takes 350 updates and counts as loop 1; each further loop takes 60. The 15th
    // ends at 350 + 14 * 60 = 1190, so this stops one update short, with 14 loops counted.
    for (int i = 0; i < 350 + 14 * 60 - 1; ++i) idle_update();
    EXPECT_EQ(t.state, st(TitleStep::intro));
    EXPECT_EQ(t.idle_loops, 14);
    idle_update();
    EXPECT_EQ(t.state, st(TitleStep::idle));
}

TEST_F(TitleTest, APressDuringAFadeStepIsLost) {
    t.state = st(TitleStep::main_menu);
    press(kA);
    EXPECT_EQ(t.state, st(TitleStep::main_menu));
    // The update spent its frame on the fade, from 0 to 8, and did not read the A. Menus take
    // input only once their values have settled, which is why the other tests call settle() before
    // press().
    EXPECT_EQ(t.main_alpha, 8);
    settle();
    press(kDown);
    EXPECT_EQ(t.main_choice, 1);
    press(kUp);
    EXPECT_EQ(t.main_choice, 0);
    press(kA);
    EXPECT_EQ(t.state, st(TitleStep::mode_new));
}

TEST_F(TitleTest, ANewGameChosenWithStory2StartsTheStoryMenuAtStory0) {
    t.state = st(TitleStep::main_menu);
    // With nothing cleared the menu offers only stories 0 and 1, so a 2 left from earlier would
    // point past its end.
    t.story_choice = 2;
    settle();
    press(kA);
    EXPECT_EQ(t.story_choice, 0);
}

TEST_F(TitleTest, TheStoryMenuOffersTwoStoriesUntilStories0And1AreCleared) {
    // cleared has one bit per story: 1 is story 0 alone, 3 is stories 0 and 1. Clearing only story
    // 0 still leaves two choices, so right from 1 wraps to 0; with 3 it goes on to 2.
    struct Case {
        int cleared;
        uint8_t from;
        uint32_t move;
        uint8_t expected;
    } cases[] = {
        {0, 1, kRight, 0}, {0, 0, kLeft, 1}, {1, 1, kRight, 0}, {3, 1, kRight, 2}, {3, 0, kLeft, 2}, {3, 2, kRight, 0},
    };
    for (const Case& c : cases) {
        save_set_cleared(c.cleared);
        t.state = st(TitleStep::story_menu);
        t.story_choice = c.from;
        settle();
        press(c.move);
        EXPECT_EQ(t.story_choice, c.expected) << "cleared " << c.cleared << " from " << int(c.from);
    }
}

TEST_F(TitleTest, TheLevelMenuWrapsBothWays) {
    t.state = st(TitleStep::level_menu);
    settle();
    press(kUp);
    // The five levels are 0 to 4, so up from 0 wraps to 4 and down from 4 returns to 0.
    EXPECT_EQ(t.level_choice, 4);
    press(kDown);
    EXPECT_EQ(t.level_choice, 0);
    press(kB);
    EXPECT_EQ(t.state, st(TitleStep::mode_new));
}

TEST_F(TitleTest, BInTheStoryMenuGoesBackByHowTheGameBegan) {
    // main_choice 0 is a new game and 1 a loaded one; mode_choice 0 is the story and 1 a
    // challenge. After a new game, B returns to the level menu for a challenge and to the mode
    // menu for the story. After a loaded one, the cleared stories decide between the mode menu and
    // the main menu, and a ranked team sends a challenge to save_start.
    struct Case {
        uint8_t main_choice, mode_choice;
        int cleared;
        bool ranked;
        TitleStep expected;
    } cases[] = {
        {0, 1, 0, false, TitleStep::level_menu},   {0, 0, 0, false, TitleStep::mode_new},
        {1, 1, 4, true, TitleStep::save_start},    {1, 1, 4, false, TitleStep::mode_loaded},
        {1, 1, 0, false, TitleStep::main_menu},    {1, 0, 4, false, TitleStep::mode_loaded},
        {1, 0, 0, false, TitleStep::main_menu},
    };
    for (const Case& c : cases) {
        save_set_cleared(c.cleared);
        // Entries whose marshal is 255 count as unranked. All are reset for each row because the
        // save outlives it; then a single entry, not even the first, is enough to make the ranking
        // count.
        for (int i = 0; i < kRankEntries; ++i) save_team_record_get(i)->marshal = 255;
        if (c.ranked) save_team_record_get(3)->marshal = 56;
        t.state = st(TitleStep::story_menu);
        t.main_choice = c.main_choice;
        t.mode_choice = c.mode_choice;
        settle();
        // The B also reaches the next state's step in its own later frames; look right after it.
        pads_.frame(0);
        pads_.frame(kB);
        title_update();
        EXPECT_EQ(t.state, st(c.expected)) << int(c.main_choice) << int(c.mode_choice) << " " << c.cleared;
    }
}

// State 15: the backdrop comes in while the story menu fades; the two heroes
// not chosen darken with it and slide 600 units away (story 0's right, story 1's
// back, story 2's left) and are hidden once it is gone; then the chosen hero
// plays and the flash starts in the same step.
TEST_F(TitleTest, TheHeroesNotChosenFadeAndLeaveThenTheChosenOnePlays) {
    for (int32_t row = 17; row <= 19; ++row) ASSERT_EQ(model_slot_create(row), 1);
    title_set_models_visible(0);
    title_set_models_visible(1);
    t.state = st(TitleStep::heroes_leave);
    t.story_choice = 1;
    // The menu falls from 128 and the backdrop rises from 0, both by 8 an update, so they finish
    // together after 16.
    t.story_alpha = 128;
    t.backdrop_fade = 0;
    game_set_overlay_level(0);
    const auto pos = [](int32_t row) {
        Vec v{};
        model_get_pos(row, &v);
        return v;
    };
    const Vec chosen_before = pos(18);
    idle_update();
    EXPECT_EQ(t.backdrop_fade, 8);
    EXPECT_EQ(t.story_alpha, 120);
    const float x = (128 - 120) * 600 / 128;  // 37, an integer division
    EXPECT_FLOAT_EQ(pos(17).x, x);
    EXPECT_FLOAT_EQ(pos(19).x, -x);
    EXPECT_FLOAT_EQ(pos(18).x, chosen_before.x) << "the chosen hero stays";
    EXPECT_FLOAT_EQ(pos(18).z, chosen_before.z);
    // The colour follows the menu's alpha down to darken the model, while the fourth component
    // stays at 128.
    EXPECT_EQ(model_slot(17)->shade_colour[0], 120);
    EXPECT_EQ(model_slot(17)->shade_colour[3], 128);
    // With the update above this makes 16: the alpha reaches 0 and the slide 128 * 600 / 128 =
    // 600. The heroes are hidden in that same update, but the step changes only in the next one.
    for (int i = 0; i < 15; ++i) idle_update();
    EXPECT_EQ(t.story_alpha, 0);
    EXPECT_FLOAT_EQ(pos(17).x, 600);
    EXPECT_FLOAT_EQ(pos(19).x, -600);
    EXPECT_FALSE(model_is_visible(17));
    EXPECT_FALSE(model_is_visible(19));
    EXPECT_TRUE(model_is_visible(18));
    EXPECT_EQ(t.state, st(TitleStep::heroes_leave));
    EXPECT_EQ(t.backdrop_fade, 128);
    idle_update();
    EXPECT_EQ(game_get_overlay_level(), 3);
    EXPECT_EQ(t.state, st(TitleStep::flash)) << "no animation to wait for: straight on to the flash";
    // The flash has already taken its first step of 16 in the update that entered it.
    EXPECT_EQ(t.flash, 16);
}

TEST_F(TitleTest, TheWhiteFlashTakesSixteenStepsAndTheChangeComesInThe17th) {
    t.state = st(TitleStep::flash);
    t.mode_choice = 1;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t.state, st(TitleStep::flash)) << i;
        idle_update();
    }
    // Sixteen steps of 16 would make 256, so the value stops at 255. The step is still flash here;
    // the next update sees the full white and moves on.
    EXPECT_EQ(t.flash, 255);
    idle_update();
    EXPECT_EQ(t.state, st(TitleStep::challenge));
    // The challenge step needs an update of its own to request the scene and set the step to
    // resume at.
    idle_update();
    EXPECT_EQ(game_state().scene_next, kSceneChallenge);
    EXPECT_EQ(t.state, st(TitleStep::story_menu)) << "where the title resumes when the challenge pops";
}

TEST_F(TitleTest, BackFromAChallengeRestoresProgressButKeepsTheRankings) {
    SaveCtx& ctx = save_ctx();
    // Gold stands for the progress that is restored and the score for the rankings that are kept;
    // both are changed below as a challenge might change them.
    ctx.gold = 1234;
    ctx.rank[0].score = 10;
    t.state = st(TitleStep::challenge);
    t.main_choice = 1;
    idle_update();
    // The copy is made as the challenge starts, and title_enter(-1) restores the progress from it,
    // so the test stops here without one.
    ASSERT_NE(t.progress_copy, nullptr);
    EXPECT_EQ(t.state, st(TitleStep::story_menu));
    EXPECT_EQ(game_state().config[kConfigChallenge], 5u) << "a challenge from a loaded game is ranked";
    ctx.gold = 99;
    ctx.rank[0].score = 7777;
    title_enter(-1);
    EXPECT_EQ(ctx.gold, 1234u);
    EXPECT_EQ(ctx.rank[0].score, 7777u);
    EXPECT_EQ(t.state, st(TitleStep::story_menu));
    EXPECT_EQ(t.black, 128);
    settle(1);
    EXPECT_EQ(t.black, 112) << "the black quad lifts by 16 a frame";
}

TEST_F(TitleTest, TheDemonstrationDrawsItsMissionUnitArenaAndTimeAndBothSidesAreComputers) {
    for (uint32_t seed : {1u, 12345u, 0xBEEFu}) {
        // Sets everything up again for each seed, since a pass leaves demo_started at 1 and the
        // battle already configured.
        SetUp();
        t.state = st(TitleStep::idle);
        t.black = 128;
        t.demo_started = 0;
        // Seeded after SetUp, so that nothing drawn there can shift the numbers. The checks below
        // are ranges, so they hold for any seed and do not depend on the order of the draws.
        SBL_RandState = seed;
        game_state().scene_cur = kSceneTitle;
        idle_update();
        ASSERT_EQ(t.demo_started, 1) << int(t.state) << " " << int(t.black);
        EXPECT_LT(save_get_mission(), 5);
        EXPECT_LT(battle_side_unit(0), 5);
        EXPECT_EQ(battle_side_unit(1), 0);
        EXPECT_LT(game_state().config[kConfigBattle], 10u);
        EXPECT_LT(game_state().config[kConfigTime], 3u);
        EXPECT_EQ(battle_side_is_cpu(0), 1);
        EXPECT_EQ(battle_side_is_cpu(1), 1);
        EXPECT_EQ(game_state().scene_next, kSceneBattle);
    }
}

TEST_F(TitleTest, AfterADemonstrationTheNextIdleTimeoutReplaysTheOpening) {
    t.state = st(TitleStep::idle);
    t.black = 128;
    // Marks the last timeout as spent on a demonstration; the flag goes back to 0, so
    // demonstration and opening take turns.
    t.demo_started = 1;
    idle_update();
    EXPECT_EQ(t.demo_started, 0);
    // Compares positions in the enum, so the opening's steps must stay at or before opening_wait.
    EXPECT_LE(t.state, st(TitleStep::opening_wait)) << "the opening begins again";
}

}  // namespace
