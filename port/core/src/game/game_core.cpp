/*
 * Keeps the one game state and the functions that start it, read it and change it. A scene change
 * is only requested here: push, replace and pop check the stack depth where they need to, then
 * scene_change records the target, the depth change and a countdown, leaving the stack itself
 * untouched. The frame wait takes its length from the same state.
 */
#include "port/core/src/game/game_core.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/vi.h"
#include "port/core/src/game/game_pad.h"
#include "port/core/src/game/sound_if.h"
#include "port/src/frame/frame_pacing.h"

namespace {

constexpr uint8_t kThirtyHzInterval = 2;
constexpr uint8_t kHoldNext = 1u << 0;
constexpr uint8_t kHold = 1u << 1;

// Run at static initialisation, so the scene already reads as none before game_init.
GameState initial_game_state() {
    GameState state{};
    state.scene = kSceneNone;
    state.requested_scene = kSceneNone;
    state.frame_interval = kThirtyHzInterval;
    return state;
}

GameState g_game = initial_game_state();
uint32_t g_clear_colour = 0;

}  // namespace

GameState& game_state() { return g_game; }

int32_t game_current_scene() { return g_game.scene == kSceneNone ? -1 : g_game.scene; }

void game_init() {
    pad_init();
    game_arena_init();
    dvd_init();
    gx_hooks_install();
    snd_reset_cues();
    snd_init();
    fade_init();
    text_init();
    gxstate_install_hooks();
    g_game.frame_interval = kThirtyHzInterval;
    // Set last, once the calls above have returned.
    g_game.started |= 1u;
}

// Marks the scene as pending at once, so the old number can no longer be read from it. The black
// fade moves one step per fade_draw over as many steps as the countdown starts with. A second call
// before the change replaces the request and restarts the countdown.
int scene_change(int32_t scene, int32_t depth_change) {
    g_game.requested_scene = static_cast<uint8_t>(scene);
    g_game.requested_depth_change = static_cast<int8_t>(depth_change);
    g_game.scene_change_countdown = kSceneFadeOutFrames;
    fade_start(0, 1, 0, 0, kSceneFadeOutFrames, nullptr);
    g_game.scene = kSceneChangePending;
    return 1;
}

// A push at exactly kSceneMaxPushDepth still goes through; one above it returns 0.
int scene_push(int32_t scene, int32_t) {
    if (g_game.stack_depth > kSceneMaxPushDepth) return 0;
    return scene_change(scene, 1);
}

int scene_replace(int32_t scene, int32_t) { return scene_change(scene, 0); }

// At depth 2 this requests scene_stack[1] with a change of -1; an empty stack returns 0.
int scene_pop() {
    if (g_game.stack_depth == 0) return 0;
    return scene_change(g_game.scene_stack[g_game.stack_depth - 1], -1);
}

int32_t save_get_mission() { return 0; }

int32_t dvd_error_message_id() { return -1; }
void dvd_error_draw(int32_t) {}
void pause_message_draw() {}

void scene_render_pass() {}
void scene_update() { snd_update(); }
void scene_draw_3d() {}
void scene_draw_3d_hudcam() {}
void scene_draw_hud() {}
void fade_text_draw() {}
void game_xfb_copy() {}

// Waits for at least one retrace even when the interval has already passed, so the result can
// exceed it. With interval 2 and start 100 it returns once the count reaches 102. An interval of 0
// counts as 1.
uint32_t game_retrace_wait(uint32_t start_count) {
    uint32_t interval = g_game.frame_interval ? g_game.frame_interval : 1;
    do {
        VIRetraceWait();
    } while (VIRetraceCount() - start_count < interval);  // unsigned: survives the count's wrap
    return VIRetraceCount() - start_count;
}

void game_set_frames_elapsed(uint32_t count) { g_game.frames_elapsed = count; }
void game_frame_tick() { ++g_game.frame_counter; }
int game_elapsed_hold() { return (g_game.hold_flags & kHold) ? 1 : 0; }
int game_elapsed_hold_next() { return (g_game.hold_flags & kHoldNext) ? 1 : 0; }

void game_set_elapsed_hold(int flag) {
    // Changes kHold alone; kHoldNext keeps its value.
    g_game.hold_flags = static_cast<uint8_t>(flag ? (g_game.hold_flags | kHold) : (g_game.hold_flags & ~kHold));
}

int game_is_paused() { return g_game.paused; }
void game_set_paused(int flag) { g_game.paused = flag ? 1 : 0; }
void game_request_screen_capture(int flag) { g_game.screen_capture_request = flag ? 1 : 0; }
int game_screen_capture_requested() { return g_game.screen_capture_request; }
int game_get_screen_capture() { return g_game.screen_capture_every_frame; }
int32_t game_get_overlay_level() { return g_game.overlay_level; }
int game_dark_layer_on() { return g_game.dark_layer; }

void game_reset_prepare() { VIRetraceWait(); }


int32_t debug_card_op_get() { return 0; }
int save_reset_blocked() { return 0; }

void gxstate_set_clear_colour(uint32_t rgba) { g_clear_colour = rgba; }
uint32_t gxstate_clear_colour() { return g_clear_colour; }

void debug_prims_draw() {}

