#pragma once
// Mod data that fixes who acts first in the test disc's battle 0 against enemy unit 1,
// for program tests whose screenshots depend on the battle camera, which follows the
// acting monster.
#include <string>

namespace test_support {

// The battle's monsters: the player's unit first, then enemy unit 1.
inline constexpr int kFirstBattleMonsters[] = {84, 85, 86, 3, 4, 5};
inline constexpr int kFirstBattleActor = 84;

// The "initiative = n" line of `monster`'s table. Each round's order is drawn from each
// monster's initiative +- 25 %, lowest first: 1 against 250 puts the actor first in every
// round, whatever the random state, and the player's command menu then waits for a choice.
inline std::string first_actor_initiative(int monster) {
    return "initiative = " + std::to_string(monster == kFirstBattleActor ? 1 : 250) + "\n";
}

}  // namespace test_support
