/*
 * Owns the single battle record and both side records, and hands them out by reference or through
 * checked reads. Most accessors refuse a bad side or slot with null, 0 or -1, while battle_side
 * folds any side but 0 onto side 1. A side's unit number and CPU flag share one packed byte, and
 * battle_assign_model_rows reads that unit number, so the unit must be set first.
 */
#include "port/core/src/game/state/battle_state.h"

namespace {
BattleState g_battle{};
BattleSide g_sides[kBattleSides]{};

bool valid_side(int32_t side) { return side == 0 || side == 1; }
}  // namespace

BattleState& battle_state() { return g_battle; }
BattleSide& battle_side(int32_t side) { return g_sides[side == 0 ? 0 : 1]; }

BattleMonster* battle_monster(int32_t side, int32_t slot) {
    if (!valid_side(side) || slot < 0 || slot >= kBattleSlots) return nullptr;
    return &g_sides[side].mon[slot];
}

int battle_mask_pop(MonsterMask* mask, int32_t* side, int32_t* slot) {
    if (mask == nullptr || side == nullptr || slot == nullptr) return 0;
    for (int32_t s = 0; s < kBattleSides; ++s)
        for (int32_t k = 0; k < kBattleSlots; ++k) {
            // Side 0 is searched before side 1 and low slots first: 0x0201 gives side 0 slot 0 and
            // leaves 0x0200, which next gives side 1 slot 1.
            const MonsterMask bit = battle_mask_bit(s, k);
            if ((*mask & bit) == 0) continue;
            *mask &= ~bit;
            *side = s;
            *slot = k;
            return 1;
        }
    // Bits outside the six monsters stay in the mask, so a draining loop must end on this 0, not
    // on an empty mask.
    return 0;
}

int32_t battle_side_unit(int32_t side) {
    return valid_side(side) ? static_cast<int32_t>(SideUnit::get(g_sides[side].flags)) : -1;
}

int battle_side_set_unit(int32_t side, int32_t unit) {
    if (!valid_side(side) || unit < 0 || unit >= kUnitSlots) return 0;
    SideUnit::set(g_sides[side].flags, static_cast<uint32_t>(unit));
    return 1;
}

int32_t battle_side_is_cpu(int32_t side) {
    return valid_side(side) ? static_cast<int32_t>(SideCpu::get(g_sides[side].flags)) : -1;
}

int battle_side_set_cpu(int32_t side, int32_t on) {
    if (!valid_side(side) || on < 0 || on > 1) return 0;
    SideCpu::set(g_sides[side].flags, static_cast<uint32_t>(on));
    return 1;
}

int32_t battle_get_outcome() { return g_battle.outcome; }

uint32_t battle_side_score(int32_t side) { return valid_side(side) ? g_sides[side].score : 0; }

int32_t battle_unit_model(int32_t side, int32_t slot) {
    if (!valid_side(side) || slot < 0 || slot >= kBattleSlots) return -1;
    return g_sides[side].model_row[slot];
}

namespace {
constexpr int32_t kDemoRowsPerSide = 3;
constexpr int32_t kEnemyLeadRowBase = 8;
constexpr uint8_t kSupportRows[kBattleSides][2] = {{16, 17}, {18, 19}};
}  // namespace

void battle_assign_model_rows(int32_t flags) {
    for (int32_t side = 0; side < kBattleSides; ++side) {
        BattleSide& s = g_sides[side];
        if (flags & kBattleEnterDemo) {
            for (int32_t slot = 0; slot < kBattleSlots; ++slot)
                s.model_row[slot] = static_cast<uint8_t>(side * kDemoRowsPerSide + slot);
            continue;
        }
        // Side 1 with unit 3 leads with row 1 x 8 + 3 = 11. Units 0..7 thus fill rows 0..15, clear
        // of the support rows from 16 on.
        s.model_row[0] = static_cast<uint8_t>(side * kEnemyLeadRowBase + battle_side_unit(side));
        s.model_row[1] = kSupportRows[side][0];
        s.model_row[2] = kSupportRows[side][1];
    }
}

int battle_monster_alive(int32_t side, int32_t slot) {
    const BattleMonster* m = battle_monster(side, slot);
    return m != nullptr && m->unit_mon != nullptr && m->unit_mon->stats.hp_now > 0 ? 1 : 0;
}
