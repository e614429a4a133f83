#pragma once
// The world map scene's entry points that the scene machine calls.
// Until it is built these are the least the machine needs: they take their
// arguments and draw nothing. Main thread only.
#include <cstdint>

void map_enter(int32_t from_battle);
void map_update();
void map_draw_3d();
void map_draw_hud();
void map_leave();
