/*
 * Gives the scene machine entry points it can link against and call without effect: the void
 * functions have empty bodies, and the int ones answer a constant 0. No state is kept, so calls
 * may come in any order and repeat freely.
 */
#include "port/core/src/game/flow/scene_entries.h"

void title_enter(int32_t) {}
void title_update() {}
void title_draw_3d() {}
void title_draw_hud() {}
void title_leave() {}

void hub_enter(int32_t) {}
void hub_update() {}
void hub_draw_3d() {}
void hub_draw_hud() {}
void hub_leave() {}

void map_enter(int32_t) {}
void map_update() {}
void map_draw_3d() {}
void map_draw_hud() {}
void map_leave() {}

void team_enter(int32_t) {}
void team_update() {}
void team_draw_3d() {}
void team_draw_hud() {}
void team_leave() {}

void battle_enter(int32_t, int32_t, int32_t) {}
void battle_update() {}
void battle_draw_3d() {}
void battle_draw_marks() {}
void battle_draw_windows() {}
void battle_leave() {}

int evt_run_commands() { return 0; }
void evt_update() {}
int evt_shadow_on() { return 0; }
void evt_stop() {}
int evt_start(int32_t) { return 0; }
// The 0 here and in the HUD step below tells the caller that the event scene has not claimed the
// frame, so its own drawing goes on.
int evt_scene_draw_3d() { return 0; }
int evt_scene_draw_hud() { return 0; }

void effect_runner_reset() {}
void effect_modules_mark_idle() {}
void effect_modules_frame() {}
void effect_modules_unload_all() {}
void effect_module_end_matching(int32_t, int32_t) {}
void effect_model_camera_release() {}
void effect_model_camera_update() {}
