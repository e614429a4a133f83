#include "port/core/src/game/map/map_scene.h"

void map_enter(int32_t) {}
void map_update() {}
void map_draw_3d() {}
void map_draw_hud() {}
void map_leave() {}
