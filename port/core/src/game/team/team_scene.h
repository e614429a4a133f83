#pragma once
// The team screens' (Diro Veza Du) entry points that the scene machine calls.
// Until it is built these are the least the machine needs: they take their
// arguments and draw nothing. Main thread only.
#include <cstdint>

void team_enter(int32_t arg);
void team_update();
void team_draw_3d();
void team_draw_hud();
void team_leave();
