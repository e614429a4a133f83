#pragma once
// The event runner's and the event scene's steps that the scene machine calls.
// Until it is built these are the least the machine needs: they take their
// arguments and draw nothing. Main thread only.
#include <cstdint>

// The event runner: 1 when its script goes on after this frame's commands.
int evt_run_commands();
void evt_update();
int evt_shadow_on();
void evt_stop();
int evt_start(int32_t script);
// The event scene's steps; nonzero: nothing more is drawn this frame.
int evt_scene_draw_3d();
int evt_scene_draw_hud();
