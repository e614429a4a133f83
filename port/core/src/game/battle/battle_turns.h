#pragma once
// The round's acting order and its queue, the statuses that tick when a
// monster's turn begins, the test whether the battle can go on, the monsters'
// fades and status tints, and the easing of the windows' shown values.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/state/battle_state.h"

// The monster whose turn it is (its turn begun, its statuses ticked), starting a
// new round when the queue is used up; 0 when the battle cannot go on.
MonsterMask battle_next_actor();
// Fills the round's queue by drawn initiative; 0 when nobody is alive.
int battle_round_order();
// Moves to the next place while places are left; the new position.
int32_t battle_turn_advance();
// Drops the monster's unstarted place from the current position on; 1 when found.
int battle_turn_drop(int32_t side, int32_t slot);
// The queue holds only this monster, its turn begun (after a fusion or summoning).
void battle_turn_restart(int32_t side, int32_t slot);
int battle_can_continue();

void battle_turn_start_status(int32_t side, int32_t slot);
void battle_guard_clear(int32_t side, int32_t slot);
// One status's end roll or its effect for this turn; 1 when the status ended.
int battle_status_tick(int32_t row, BattleMonster* monster, int32_t status);

// At most one monster fades a frame, side 0 slot 0 first.
void battle_monsters_fade_step();
int battle_monster_fade_tint(int32_t side, int32_t slot, int may_fade);

// 1 when value moved toward target (by at most step).
int battle_ease_u16(int32_t step, uint16_t target, uint16_t* value);
