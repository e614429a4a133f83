#include "port/core/src/game/title/title_scene.h"

void title_enter(int32_t) {}
void title_update() {}
void title_draw_3d() {}
void title_draw_hud() {}
void title_leave() {}
