#pragma once
// The battle scene: scene type 3, a battle between two map units, and scene type
// 0, the title's demonstration battle. Enter sets up the records of both sides,
// the arena and the camera; each frame picks the acting monster and steps the
// fades, the popups, the load gate and the battle's states; leave releases what
// the battle loaded. Main thread only.
#include <cstdint>

void battle_enter(int32_t flags, int32_t arena, int32_t time_of_day);
void battle_update();
void battle_draw_3d();
void battle_draw_marks();
void battle_draw_windows();
void battle_leave();
