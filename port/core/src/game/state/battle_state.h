#pragma once
// What the port shell reads of the battle runtime: its state machine, the acting
// order, and the six monster slots. The record stays as at start (no monster in
// any slot) until a battle scene fills it. Beside it, the battle's side records
// and its own record as versus play hashes them (field runs by order and width).
// Main thread only.
#include <cstdint>

#include "port/core/src/game/state/save_ctx.h"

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

// One of a side's three monsters in the battle.
struct BattleMonsterRecord {
    BattleMonster* entry;  // the monster entry it stands for, or null
    uint8_t state[32];
    uint16_t halves[2];
    uint8_t singles[5];
    uint8_t tail[3];
};

constexpr uint8_t kBattleSideUnitMask = 0x1F;  // the side's map unit number, in its flags byte

struct BattleSideRecord {
    BattleMonsterRecord monster[3];
    uint8_t head[3];
    uint8_t singles[3];
    BattleMonster entry;
    uint32_t words[2];
    uint16_t half;
    uint8_t flags;
    uint8_t tail[3];
};

constexpr int32_t kBattleRecordPhase = 0;       // the phase among the record's single bytes
constexpr uint8_t kBattleLeadHashedPhases = 5;  // the lead bytes count up to this phase

struct BattleRecord {
    uint8_t lead[6];
    uint8_t pair[2];
    uint32_t words[11];
    uint8_t singles[10];
    uint8_t outcome;
    uint8_t last[2];
};

// Side 0 or 1 (anything else reads side 1).
BattleSideRecord& battle_side(int32_t side);
BattleRecord& battle_record();
