#pragma once
// The scene stack machine and the game frame's steps: push, replace and pop
// requests behind a 60-retrace fade, the change itself, the per-frame update and
// drawing of the scene on top, the pause and disc-error overlays, the retrace wait,
// and the debug menu (scene 255) with the card operations it and the title run.
// Main thread only.
#include <cstddef>
#include <cstdint>

enum SceneType : int32_t {
    kScenePreview = 0, kSceneTeam = 1, kSceneChallenge = 2, kSceneBattle = 3, kSceneHub = 5, kSceneMap = 6,
    kSceneTitle = 8, kSceneMovie = 10, kSceneDebugMenu = -1,
};

constexpr int32_t kSceneChangeFadeLength = 60;
constexpr int32_t kSceneFirstChangeFrames = 60;

// which > 0: the top of the stack; 0: the current scene; below 0: the scene left last.
int32_t scene_get(int32_t which);
// Requests; each answers 1 when taken, 0 when refused.
int scene_push(int32_t scene, int32_t keep);
int scene_replace(int32_t scene, int32_t keep);
int scene_pop();
// Carries out a change at once.
int scene_change(int32_t scene, int32_t step);
void scene_leave(int32_t type);
void scene_reset_objects();
void scene_enter(int32_t type);
void scene_enter_sound(int32_t type);
void scene_preload_assets(int32_t type);
void scene_release_assets(int32_t type);
void stage_place_scenery(int32_t stage);

void scene_update();
void scene_draw_3d();
void scene_draw_3d_hudcam();
void scene_draw_hud();
void scene_render_pass();
void game_xfb_copy();
// Waits retraces until the frame interval has passed since start; answers the retraces taken.
uint32_t game_retrace_wait(uint32_t start);
// The message of a disc drive state through the disc-error table; -1 for none.
int32_t dvd_error_message_for_state(int32_t state);
int32_t dvd_error_message_id();
void dvd_error_draw(int32_t message);
void pause_message_draw();
void fade_text_draw();

void debug_menu_update();
void debug_menu_draw();
int debug_menu_format_value(int32_t index, size_t size, char* buffer);
// One press of the C-stick up (+1) or down (-1) on the digit under the cursor.
uint32_t debug_menu_step_digit(uint32_t value, uint32_t max, uint32_t radix, uint32_t digits, uint32_t digit,
                               int32_t direction);
void debug_army_setup(int r_held);

void debug_card_op_start(int32_t op);
int32_t debug_card_op_step();
int32_t debug_card_op_get();
int debug_card_op_draw();
