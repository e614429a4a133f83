#include "port/core/src/game/state/battle_state.h"

namespace {
BattleState g_battle{};
}

BattleState& battle_state() { return g_battle; }
