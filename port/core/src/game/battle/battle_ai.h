#pragma once
// The computer's choice of action for a battle monster: nine rules tried in a
// fixed order (revive, heal, fusion, cure, special, card, defend, wait, basic
// attack), the monster selections they use and the fusion tables that the
// player's fusion cards share. Every roll draws from SBL_Rand. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/battle_state.h"

// Selection kinds of battle_cpu_select; kSelectBest keeps the single best match.
enum CpuSelectKind : int32_t {
    kSelectHpPercent = 0,
    kSelectAttack = 1,
    kSelectDefence = 2,
    kSelectPower = 3,
    kSelectStatus = 4,
    kSelectEnergy = 5,
};
inline constexpr int32_t kSelectBest = 0x80;

enum CpuCompare : int32_t {
    kCmpLess = 0,
    kCmpLessEqual = 1,
    kCmpEqual = 2,
    kCmpNotEqual = 3,
    kCmpGreaterEqual = 4,
    kCmpGreater = 5,
    kCmpAlways = 6,
};

// 1 when an action was committed; 0 when the monster only waits.
int battle_cpu_choose(int32_t side, int32_t slot);
MonsterMask battle_cpu_select(MonsterMask mask, int32_t kind, int32_t cmp, int32_t threshold);
MonsterMask battle_cpu_pick(int32_t side, int32_t slot, int32_t mode, MonsterMask mask);
int battle_cpu_compare(int32_t cmp, int32_t value, int32_t threshold);
int32_t battle_fusion2_result(int32_t side, int32_t slot, int32_t other_side, int32_t other_slot);
int32_t battle_fusion3_result(int32_t side);
