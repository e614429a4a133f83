// The scene stack machine: requests, the change with its keep rules, the change phases
// and the disc-error table.
#include <gtest/gtest.h>

#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/event/event_player.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/model_fixture.h"
#include "tests/support/sbl_heap.h"

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_config_init();
        model_test_memory_anew();
        effect_camera_init();  // a change resets camera slot 0: it must live in this run's library memory
        fade_stop_all();
        evt_stop();  // a running event holds the scene's update
        GameState& game = game_state();
        game.scene_cur = kSceneHub;
        game.scene_stack[0] = kSceneHub;
    }
};

TEST_F(SceneTest, RequestsMarkTheChangeOrAreRefusedAtTheStackLimits) {
    struct Case {
        const char* what;
        uint8_t depth;
        int kind;  // 1 push, 0 replace, -1 pop
        int accepted;
        int8_t step;
        uint8_t next;
    } cases[] = {
        {"push at depth 0", 0, 1, 1, 1, 9},   {"push at depth 6", 6, 1, 1, 1, 9}, {"push at depth 7", 7, 1, 0, 0, 0},
        {"pop at depth 0", 0, -1, 0, 0, 0},   {"pop at depth 1", 1, -1, 1, -1, 5}, {"replace at 3", 3, 0, 1, 0, 9},
    };
    for (const Case& c : cases) {
        SetUp();
        GameState& game = game_state();
        game.scene_depth = c.depth;
        game.scene_stack[c.depth] = kSceneMap;
        const int accepted = c.kind > 0 ? scene_push(9, 1) : c.kind < 0 ? scene_pop() : scene_replace(9, -1);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        EXPECT_EQ(game.scene_depth, c.depth) << c.what;  // the stack waits for the change
        EXPECT_EQ(game.scene_cur, c.accepted ? kSceneChangePending : uint8_t{kSceneHub}) << c.what;
        EXPECT_EQ(fade_remaining(0), c.accepted ? kSceneChangeFadeLength : -1) << c.what;
        if (!c.accepted) continue;
        EXPECT_EQ(game.scene_step, c.step) << c.what;
        EXPECT_EQ(game.scene_next, c.next) << c.what;
        if (c.kind > 0) {
            EXPECT_EQ(game.scene_keep[c.depth + 1], 1) << c.what;
        }
    }
}

TEST_F(SceneTest, ReplaceWithNegativeKeepLeavesTheFlag) {
    GameState& game = game_state();
    game.scene_keep[0] = 1;
    scene_replace(kSceneTitle, -1);
    EXPECT_EQ(game.scene_keep[0], 1);
    fade_stop(0);
    scene_replace(kSceneTitle, 0);
    EXPECT_EQ(game.scene_keep[0], 0);
}

TEST_F(SceneTest, ASecondRequestDuringTheFadeOnlyChangesTheTarget) {
    scene_push(kSceneBattle, 0);
    fade_draw();
    const int32_t left = fade_remaining(0);
    scene_replace(kSceneTitle, 0);
    EXPECT_EQ(fade_remaining(0), left);
    EXPECT_EQ(game_state().scene_next, kSceneTitle);
}

// The title's entry keeps only bit 0 of configuration value 8: whether it ran shows there.
TEST_F(SceneTest, AKeptSceneIsNeitherLeftNorEnteredAgain) {
    GameState& game = game_state();
    for (int keep : {1, 0}) {
        game_config_init();
        scene_change(kSceneTitle, 0);
        EXPECT_EQ(game.scene_stack[0], kSceneTitle);
        scene_push(kSceneDebugMenu, keep);
        scene_change(kSceneDebugMenu, 1);
        EXPECT_EQ(game.scene_depth, 1);
        EXPECT_EQ(game.scene_cur, kSceneNone);
        EXPECT_NE(game.flags & kGameDebugMenuEntered, 0);
        EXPECT_EQ(game.scene_prev, kSceneTitle);
        game_config_set(kConfigTitle, 3);
        scene_pop();
        EXPECT_EQ(game.scene_next, kSceneTitle);
        scene_change(kSceneTitle, -1);
        EXPECT_EQ(game.scene_depth, 0);
        EXPECT_EQ(game.scene_prev, kSceneNone);
        EXPECT_EQ(game_config_get(kConfigTitle), keep ? 3u : 1u) << "keep " << keep;
        EXPECT_EQ(game.change_phase, 2);
        EXPECT_EQ(game.scene_step, 0);
        fade_stop_all();
    }
}

TEST_F(SceneTest, TitleEntryFlagFollowsTheSceneLeftLast) {
    struct Case {
        uint32_t value8;
        uint8_t left;
        uint32_t after;
    } cases[] = {{3, kSceneBattle, 1}, {2, kSceneBattle, 0}, {1, kSceneBattle, 1}, {1, kSceneHub, 1}};
    for (const Case& c : cases) {
        game_config_init();
        GameState& game = game_state();
        game.scene_stack[0] = c.left;
        game_config_set(kConfigTitle, c.value8);
        scene_change(kSceneTitle, 0);
        EXPECT_EQ(game.scene_prev, c.left);
        EXPECT_EQ(game_config_get(kConfigTitle), c.after) << c.value8;
    }
}

TEST_F(SceneTest, ChangePendingRunsTheChangeOnceTheFadeHasRun) {
    GameState& game = game_state();
    game.change_phase = 0;
    game.flags2 |= kGameFirstChangeDone;
    scene_push(kSceneDebugMenu, 0);
    int frames = 0;
    while (game.scene_cur == kSceneChangePending && frames < 100) {
        scene_update();  // waits while fade layer 0 runs
        game_set_frames_elapsed(2);
        fade_draw();
        ++frames;
    }
    // 60 frames at two retraces a frame reach the end after 30 draws; the next update changes.
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(game.scene_cur, kSceneNone);
    EXPECT_EQ(game.scene_depth, 1);
    EXPECT_EQ(fade_remaining(1), kSceneChangeFadeLength);  // the fade-in waits on hold for the loads
}

// Phase 2 also waits for the sound's start step, which never answers here: the
// text's rise shows alone; phase 1 is then entered as phase 2 leaves it.
TEST_F(SceneTest, TheLoadingTextFadesInAndOutBeforeTheFadeInIsReleased) {
    GameState& game = game_state();
    game.change_phase = 2;
    game.flags |= kGameLoadingText;
    game.loading_alpha = 0;
    for (int frame = 1; frame <= 17; ++frame) {
        scene_update();
        ASSERT_EQ(game.loading_alpha, frame < 16 ? 8 * frame : 128) << "frame " << frame;
        ASSERT_EQ(game.change_phase, 2);
    }

    game.change_phase = 1;
    fade_start(1, 0, 0, 0, kSceneChangeFadeLength, nullptr);
    fade_set_hold(1, 1);
    for (int frame = 1; frame <= 16; ++frame) {
        scene_update();
        ASSERT_EQ(game.loading_alpha, 128 - 8 * frame) << "frame " << frame;
        ASSERT_EQ(game.change_phase, 1) << "frame " << frame;
        ASSERT_NE(game_fade_layer(1).flags & kFadeHoldFlag, 0) << "frame " << frame;
    }
    scene_update();  // the text is out: the fade-in starts and the change is over
    EXPECT_EQ(game.change_phase, 0);
    EXPECT_EQ(game_fade_layer(1).flags & kFadeHoldFlag, 0);
    EXPECT_EQ(game.flags2 & kGameFirstChangeDone, 0);
    scene_update();  // only an update that finds the phase at 0 marks the first change done
    EXPECT_NE(game.flags2 & kGameFirstChangeDone, 0);
}

TEST_F(SceneTest, DiscErrorTable) {
    struct Case {
        int32_t state, message;
    } cases[] = {{-1, 0}, {0, -1}, {1, 1}, {2, -1}, {4, 2}, {5, 3}, {6, 4}, {7, -1}, {8, 5}, {11, 6}, {12, -1}};
    for (const Case& c : cases) EXPECT_EQ(dvd_error_message_for_state(c.state), c.message) << c.state;
}

TEST_F(SceneTest, SceneGetReadsTopCurrentAndPrevious) {
    GameState& game = game_state();
    game.scene_depth = 1;
    game.scene_stack[1] = kSceneBattle;
    game.scene_cur = kSceneChangePending;
    game.scene_prev = kSceneNone;
    EXPECT_EQ(scene_get(1), kSceneBattle);
    EXPECT_EQ(scene_get(0), -2);
    EXPECT_EQ(scene_get(-1), -1);
}

}  // namespace

namespace {

// One frame of pad 0 input for the debug menu: the bits are pressed (and repeat) this frame.
void menu_frame(uint16_t buttons, int8_t cstick_x = 0, int8_t cstick_y = 0) {
    for (int pass = 0; pass < 2; ++pass) {
        PadSettings& s = pad_settings();
        s.queue[s.write_index] = PadQueueEntry{};
        if (pass == 0) {
            s.queue[s.write_index].status[0].buttons = buttons;
            s.queue[s.write_index].status[0].cstick_x = cstick_x;
            s.queue[s.write_index].status[0].cstick_y = cstick_y;
        }
        s.write_index = static_cast<uint8_t>((s.write_index + 1) % s.queue_length);
        ++s.count;
        pad_take_queued();
        pad_state_renew();
        if (pass == 0) debug_menu_update();
    }
}

TEST(DebugMenuInput, RowsDigitsAndValues) {
    test_support::GamePadFrames pads;  // the queue of menu_frame; the pad layer is given back at the end
    pad_set_repeat(10, 2);
    pad_settings().stick_clamp_off = 1;
    game_config_init();
    fade_stop_all();
    GameState& game = game_state();
    game.scene_cur = kSceneNone;
    menu_frame(0x8);  // up from row 0 wraps to 15
    EXPECT_EQ(game.menu_row, 15);
    menu_frame(0x4);
    menu_frame(0x4);
    menu_frame(0x4);
    menu_frame(0x4);  // row 3, two digits
    EXPECT_EQ(game.menu_row, 3);
    menu_frame(0, 100, 0);  // C-stick right: value + 1
    EXPECT_EQ(game_config_get(kConfigBattle), 1u);
    menu_frame(0, -100, 0);
    menu_frame(0, -100, 0);  // below 0 wraps to max - 1
    EXPECT_EQ(game_config_get(kConfigBattle), 19u);
    menu_frame(0, 0, 100);  // C-stick up on the tens of 19 (max 20): 9
    EXPECT_EQ(game_config_get(kConfigBattle), 9u);
    menu_frame(0x2);  // d-pad right: the units digit
    EXPECT_EQ(game.menu_digit, 1);
    menu_frame(0x4);  // row 4 has one digit: the cursor moves back onto it
    EXPECT_EQ(game.menu_digit, 0);
    menu_frame(0x100);  // A on row 3 would push a battle; on row 4 it sets up the army only
    EXPECT_EQ(game.scene_cur, kSceneNone);
    menu_frame(0x8);
    menu_frame(0x100);  // A on row 3 pushes the battle
    EXPECT_EQ(game.scene_cur, kSceneChangePending);
    EXPECT_EQ(game.scene_next, kSceneBattle);
    EXPECT_EQ(game.scene_step, 1);
    fade_stop_all();
}

}  // namespace
