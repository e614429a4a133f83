// The game core's scene requests and tick bookkeeping that the frame loop relies on.
#include <gtest/gtest.h>

#include "port/core/src/game/game_core.h"

// Drives the scene request and hold flag calls against the shared game state and checks what they
// leave in it. An accepted request marks a pending change and starts a fade, while a refused one
// leaves the scene as it was. Both tests put the state back at the end, since later tests in the
// same process use it too.
TEST(GameCore, SceneRequestsMarkTheChangeOrAreRefusedAtTheStackLimits) {
    struct Case {
        const char* what;
        uint8_t depth;
        int push;  // 1 push, 0 replace, -1 pop
        int accepted;
        int8_t depth_change;
    } cases[] = {
        {"push at depth 0", 0, 1, 1, 1},   {"push at depth 6", 6, 1, 1, 1},  {"push at depth 7", 7, 1, 0, 0},
        {"pop at depth 0", 0, -1, 0, 0},   {"pop at depth 1", 1, -1, 1, -1}, {"replace at depth 3", 3, 0, 1, 0},
    };
    GameState& game = game_state();
    const GameState saved = game;
    for (const Case& c : cases) {
        game = saved;
        // An accepted case leaves a fade busy, which would fail the check that a refused case has
        // none.
        fade_stop_all();
        game.scene = 5;
        game.stack_depth = c.depth;
        game.scene_stack[0] = 2;
        game.scene_change_countdown = 0;
        int accepted = c.push > 0 ? scene_push(9, 0) : (c.push < 0 ? scene_pop() : scene_replace(9, 0));
        EXPECT_EQ(accepted, c.accepted) << c.what;
        EXPECT_EQ(game.scene, c.accepted ? kSceneChangePending : 5) << c.what;
        EXPECT_EQ(fade_busy(0), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(game.requested_depth_change, c.depth_change) << c.what;
            // A pop asks for the stacked scene: at depth 1 that is scene_stack[0], set to 2 above.
            EXPECT_EQ(game.requested_scene, c.push < 0 ? 2 : 9) << c.what;
            EXPECT_EQ(game.scene_change_countdown, kSceneFadeOutFrames) << c.what;
        }
    }
    game = saved;
    fade_stop_all();
}

TEST(GameCore, HoldFlagsMoveFromNextToHold) {
    GameState& game = game_state();
    const uint8_t saved = game.hold_flags;
    game.hold_flags = 1;  // next hold
    // The value 1 marks the next hold alone, so the current one stays off until the next is copied
    // into it.
    EXPECT_FALSE(game_elapsed_hold());
    game_set_elapsed_hold(game_elapsed_hold_next());
    EXPECT_TRUE(game_elapsed_hold());
    game.hold_flags = 0;
    game_set_elapsed_hold(game_elapsed_hold_next());
    EXPECT_FALSE(game_elapsed_hold());
    game.hold_flags = saved;
}

