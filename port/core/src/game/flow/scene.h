#pragma once
// The scene stack machine and the game frame's steps: the change itself (the
// requests are state/scene_requests.h), the scenes' entry, leaving and assets,
// the per-frame update and drawing of the scene on top, the XFB copy and the
// retrace wait. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/scene_requests.h"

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
