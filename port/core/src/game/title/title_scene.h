#pragma once
// The title scene's entry points that the scene machine calls.
// Until it is built these are the least the machine needs: they take their
// arguments and draw nothing. Main thread only.
#include <cstdint>

void title_enter(int32_t flag);
void title_update();
void title_draw_3d();
void title_draw_hud();
void title_leave();
