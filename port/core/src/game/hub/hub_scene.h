#pragma once
// The hub scene's entry points that the scene machine calls.
// Until it is built these are the least the machine needs: they take their
// arguments and draw nothing. Main thread only.
#include <cstdint>

void hub_enter(int32_t arg);
void hub_update();
void hub_draw_3d();
void hub_draw_hud();
void hub_leave();
