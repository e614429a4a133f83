/*
 * Routes HP, energy and experience changes through optional hooks taken from port_services() and
 * returns the amount to use. The HP and energy hooks take a side and slot, so the record pointer
 * is first looked up in the battle's table. With no hook, or for a record outside that table, the
 * new value comes back unchanged. Nothing is written here; the caller stores the result.
 */
#include "port/core/src/game/battle/battle_cheats.h"

#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/state/battle_state.h"

namespace {

// The side and slot of a battle record; false for a record outside the six.
bool find_monster(const BattleMonster* monster, int32_t* side, int32_t* slot) {
    for (int32_t s = 0; s < kBattleSides; ++s) {
        for (int32_t n = 0; n < kBattleSlots; ++n) {
            // The match is by address, so a copy of a record is not found even when its contents
            // are equal.
            if (battle_monster(s, n) == monster) {
                *side = s;
                *slot = n;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int32_t battle_hp_through_cheats(const BattleMonster* monster, int32_t kind, int32_t old_hp, int32_t new_hp) {
    const auto hook = port_services().battle_hp_cheat;
    int32_t side = 0;
    int32_t slot = 0;
    if (hook == nullptr || !find_monster(monster, &side, &slot)) return new_hp;
    return hook(side, slot, kind, old_hp, new_hp);
}

int32_t battle_energy_through_cheats(const BattleMonster* monster, int32_t old_energy, int32_t new_energy) {
    const auto hook = port_services().battle_energy_cheat;
    int32_t side = 0;
    int32_t slot = 0;
    if (hook == nullptr || !find_monster(monster, &side, &slot)) return new_energy;
    return hook(side, slot, old_energy, new_energy);
}

int32_t battle_exp_through_cheats(int32_t side, int32_t kind, int32_t amount) {
    const auto hook = port_services().battle_exp_cheat;
    return hook != nullptr ? hook(side, kind, amount) : amount;
}
