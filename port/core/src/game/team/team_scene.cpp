#include "port/core/src/game/team/team_scene.h"

void team_enter(int32_t) {}
void team_update() {}
void team_draw_3d() {}
void team_draw_hud() {}
void team_leave() {}
