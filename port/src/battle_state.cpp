/*
 * Holds the single battle state, which callers share and change by reference.
 */
#include "port/src/battle_state.h"

namespace {
BattleState g_battle{};
}

BattleState& battle_state() { return g_battle; }
