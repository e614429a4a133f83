#pragma once
// The battle scene's entry points that the scene machine calls.
// Until it is built these are the least the machine needs: they take their
// arguments and draw nothing. Main thread only.
#include <cstdint>

void battle_enter(int32_t flags, int32_t battle, int32_t time);
void battle_update();
void battle_draw_3d();
void battle_draw_marks();
void battle_draw_windows();
void battle_leave();
