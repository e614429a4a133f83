#include "port/core/src/game/battle/battle_scene.h"

void battle_enter(int32_t, int32_t, int32_t) {}
void battle_update() {}
void battle_draw_3d() {}
void battle_draw_marks() {}
void battle_draw_windows() {}
void battle_leave() {}
