#pragma once
// The battle's HUD windows, drawn after the popups: the target cursors, the
// actor's banner, the six monster status windows, the result windows and the
// score window shown while START is held. Each draws only while its fade in the
// battle record is non-zero. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/battle_state.h"

void battle_windows_draw();
// 1 unless versus play hides the windows of the side of the mask's first monster.
int battle_window_owner_shown(MonsterMask mask);
// 1 when side 1's status windows are the bottom row.
int battle_window_mirror();
// A fade as a factor: 0x80 counts 128.
int32_t battle_fade_level(int8_t alpha);
// The banner's top edge for a monster of the given side.
int32_t battle_banner_top(int32_t side);
// The monster's picture (asset kind 1) inset by 4 inside a style-2 frame; 0 and
// nothing drawn for an empty slot.
int battle_monster_picture(int32_t side, int32_t slot, float x, float y, float w, float h, uint8_t alpha);
// The same, and 0 with nothing drawn while alpha is 0.
int battle_slot_picture(int32_t side, int32_t slot, float x, float y, float w, float h, uint8_t alpha);
// The marshal's general picture (asset kind 5) inset by 4 inside a grey style-2
// frame; 0 for marshal ids above 56.
int battle_marshal_picture(int32_t side, float x, float y, float w, float h, uint8_t alpha);
