/*
 * Stubs that keep no state: those with a result answer 0 at once.
 */
#include "port/core/src/game/event/event_runner.h"

int evt_run_commands() { return 0; }
void evt_update() {}
int evt_shadow_on() { return 0; }
void evt_stop() {}
int evt_start(int32_t) { return 0; }
int evt_scene_draw_3d() { return 0; }
int evt_scene_draw_hud() { return 0; }
