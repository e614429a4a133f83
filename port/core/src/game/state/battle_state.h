#pragma once
// What the port shell reads of the battle runtime: its state machine, the acting
// order, and the six monster slots. The record stays as at start (no monster in
// any slot) until a battle scene fills it.
// Main thread only.
#include <cstdint>

constexpr int32_t kBattleMonsterSlots = 6;

struct BattleState {
    int32_t phase;
    int32_t order_head;
    int32_t order_position;
    uint32_t acting_mask;
    int32_t command_side;
    int32_t command_monster;
    int32_t banner;
    int32_t flags;
    int32_t skill;
    int32_t intro;
    bool slot_used[kBattleMonsterSlots];
    int32_t hit_points[kBattleMonsterSlots];
    int32_t energy[kBattleMonsterSlots];
    int32_t arena;  // the battle's arena number
};

BattleState& battle_state();
