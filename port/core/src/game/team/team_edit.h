#pragma once
// The army screen's editing of one team: opening it (every monster's stats for
// its marshal), the three monsters' models, which skill cards the monster in a
// slot may take, equipping, taking back and using cards, and the values the
// screen shows of a team. Main thread only.
#include <cstdint>

// 0 when the team's formation, its marshal's definition or roster record is missing.
int team_open_formation(int32_t team);
void team_place_monster_model(int32_t team, int32_t slot);
// Fills the state's skill bits for the slot's monster; 0 when the unit cannot be built.
int team_compute_skill_bits(int32_t team, int32_t slot);
// Card position below 512: equip that stock card into item slot k (its card goes
// back to the stock); 512 or more: take item slot k's card back. 0 when refused.
int team_set_item(int32_t team, int32_t slot, int32_t item_slot, int32_t position);
// An evolution card used on the slot's monster: it turns into the resulting one.
int team_use_item(int32_t team, int32_t slot, int32_t position);
int team_slot_has_item(int32_t team, int32_t slot, int32_t item_slot);
int32_t team_total_power(int32_t team);
int team_has_monster(int32_t team);
// The monster in the team's formation slot, or 0xFFFF.
uint16_t team_slot_monster(int32_t team, int32_t slot);
