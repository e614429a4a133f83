#pragma once
// The battle's HP and energy changes as the port's cheats allow them; without
// cheats each answers the new value it was given. Main thread only.
#include <cstdint>

struct BattleMonster;

enum HpChange : int32_t { kHpChangeHit = 0, kHpChangePoison = 1, kHpChangeSacrifice = 2 };

int32_t battle_hp_through_cheats(const BattleMonster* monster, int32_t kind, int32_t old_hp, int32_t new_hp);
int32_t battle_energy_through_cheats(const BattleMonster* monster, int32_t old_energy, int32_t new_energy);
// The experience a reward adds to a side's monster (kind 0) or marshal (kind 1).
int32_t battle_exp_through_cheats(int32_t side, int32_t kind, int32_t amount);
