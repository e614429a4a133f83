#pragma once
// The entry points of the scenes that the scene machine enters, updates, draws
// and leaves (title, hub, map, Diro Veza Du screens, battle), and the event
// runner's and effect runner's steps it calls. Until those scenes are built
// these are the least the machine needs: they take their arguments and draw
// nothing. Main thread only.
#include <cstdint>

void title_enter(int32_t flag);
void title_update();
void title_draw_3d();
void title_draw_hud();
void title_leave();

void hub_enter(int32_t arg);
void hub_update();
void hub_draw_3d();
void hub_draw_hud();
void hub_leave();

void map_enter(int32_t from_battle);
void map_update();
void map_draw_3d();
void map_draw_hud();
void map_leave();

void team_enter(int32_t arg);
void team_update();
void team_draw_3d();
void team_draw_hud();
void team_leave();

void battle_enter(int32_t flags, int32_t battle, int32_t time);
void battle_update();
void battle_draw_3d();
void battle_draw_marks();
void battle_draw_windows();
void battle_leave();

// The event runner: 1 when its script goes on after this frame's commands.
int evt_run_commands();
void evt_update();
int evt_shadow_on();
void evt_stop();
int evt_start(int32_t script);
// The event scene's steps; nonzero: nothing more is drawn this frame.
int evt_scene_draw_3d();
int evt_scene_draw_hud();

void effect_runner_reset();
void effect_modules_mark_idle();
void effect_modules_frame();
void effect_modules_unload_all();
void effect_module_end_matching(int32_t module, int32_t arg);
void effect_model_camera_release();
void effect_model_camera_update();
