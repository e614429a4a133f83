#pragma once
// The game core's entry points that the port shell calls: start-up, the scene stack,
// the tick's steps, the pad and DVD layers, the prim layer of gxstate and the display
// layer's HUD analysis. Start-up only marks the game started, the scene stays -1,
// the tick's steps draw nothing and the pads, the disc and the cameras report that
// nothing is there. The tick's bookkeeping
// and the retrace wait are real, so the frame loop runs paced at 30 ticks a second.
// Main thread only.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "port/core/src/game/display_layer.h"
#include "port/core/src/game/dvd_layer.h"
#include "port/core/src/game/fade.h"
#include "port/core/src/game/gx3d_debug.h"
#include "port/core/src/game/gx_hooks.h"
#include "port/core/src/game/gxstate.h"
#include "port/core/src/game/hud_anchor.h"
#include "port/core/src/game/light_slots.h"
#include "port/core/src/game/model_slots.h"
#include "port/core/src/game/os_layer.h"
#include "port/core/src/game/text_draw.h"

#include "platform/input/pad_status.h"

constexpr uint8_t kSceneChangePending = 254;
constexpr uint8_t kSceneNone = 255;  // scene -1
constexpr int32_t kSceneStackEntries = 8;

struct GameState {
    uint8_t scene;              // current scene; 254 change pending, 255 scene -1
    uint8_t requested_scene;
    int8_t requested_depth_change;
    uint8_t stack_depth;
    uint8_t scene_stack[kSceneStackEntries];
    uint8_t frame_interval;     // retraces per tick; 2 = 30 Hz
    uint8_t scene_change_countdown;
    uint8_t scene_change_flag;
    uint8_t started;            // bit 0
    uint8_t hold_flags;         // bit 0 next hold, bit 1 hold
    uint8_t paused;
    uint8_t screen_capture_request;
    uint8_t screen_capture_every_frame;
    uint8_t overlay_level;
    uint8_t dark_layer;
    uint32_t frames_elapsed;
    uint32_t frame_counter;
};

GameState& game_state();
// The current scene as a number: -1 for none (byte 255).
int32_t game_current_scene();

void game_init();

constexpr int32_t kSceneFadeOutFrames = 60;
constexpr int32_t kSceneMaxPushDepth = 6;
// Scene changes: each accepted request starts the fade-out and marks the scene byte
// 254 (change pending). Answers 0 when refused: a push above depth 6, a pop at depth 0.
int scene_change(int32_t scene, int32_t depth_change);
int scene_push(int32_t scene, int32_t keep);
int scene_replace(int32_t scene, int32_t keep);
int scene_pop();
int32_t save_get_mission();

int pad_update();  // non-zero: a reset was requested
int pad_button(int32_t pad, int32_t kind, uint32_t mask);  // kind 0 held, 1 pressed, 2 repeat, 3 released
int32_t dvd_error_message_id();  // negative or 1: nothing to show
void dvd_error_draw(int32_t id);
void pause_message_draw();

void scene_render_pass();
void scene_update();
void scene_draw_3d();
void scene_draw_3d_hudcam();
void scene_draw_hud();
void fade_text_draw();
void game_xfb_copy();

// Waits retraces until the frame interval has passed since start_count; answers the retraces taken.
uint32_t game_retrace_wait(uint32_t start_count);
void game_set_frames_elapsed(uint32_t count);
void game_frame_tick();
int game_elapsed_hold();
int game_elapsed_hold_next();
void game_set_elapsed_hold(int flag);

int game_is_paused();
void game_set_paused(int flag);
void game_request_screen_capture(int flag);
int game_screen_capture_requested();
int game_get_screen_capture();
int32_t game_get_overlay_level();
int game_dark_layer_on();

void game_reset_prepare();
int32_t debug_card_op_get();
int save_reset_blocked();

void gxstate_set_clear_colour(uint32_t rgba);
uint32_t gxstate_clear_colour();  // bytes R, G, B, A from the top

void debug_prims_draw();

