#include "port/core/src/game/state/battle_state.h"

namespace {
BattleState g_battle{};
BattleSideRecord g_sides[2]{};
BattleRecord g_record{};
}  // namespace

BattleState& battle_state() { return g_battle; }
BattleSideRecord& battle_side(int32_t side) { return g_sides[side == 0 ? 0 : 1]; }
BattleRecord& battle_record() { return g_record; }
