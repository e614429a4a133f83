#include "port/core/src/game/hub/hub_scene.h"

void hub_enter(int32_t) {}
void hub_update() {}
void hub_draw_3d() {}
void hub_draw_hud() {}
void hub_leave() {}
