#pragma once
// The battle's own steps of the 3D pass: the monsters placed on the first frame,
// the camera put on the battle once the first loads are done, the monsters'
// fades; and the framing of the two choice views. Main thread only.
#include "platform/gx/gx.h"
#include "port/core/src/game/state/battle_state.h"

void battle_draw_3d_hook();
// Moves the eye back along its line of sight until the monsters of A fill the
// view, within the arena's reach, and above the monsters of B that stand in the way.
void battle_camera_fit(MonsterMask a, MonsterMask b, Vec* eye, const Vec* target, float extra);
