#pragma once
// A battle of up to six monsters set up field by field for the rules' tests, and
// the random generator's state chosen so that its next draws give chosen rolls.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_popups.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/sbl_heap.h"

namespace battle_test {

// A roll of n whose value must lie in lo..hi.
struct Roll {
    int32_t n;
    int32_t lo;
    int32_t hi;
};
inline Roll roll(int32_t n, int32_t value) { return {n, value, value}; }

// The generator as the game defines it: x = x * 214013 + 2531011, the high 16 bits
// drawn; a roll of n is draw * n / 65536.
inline bool rolls_match(uint32_t x, std::initializer_list<Roll> rolls, bool first_drawn) {
    bool first = true;
    for (const Roll& r : rolls) {
        if (!(first && first_drawn)) x = x * 214013u + 2531011u;
        first = false;
        const int32_t value = static_cast<int32_t>((x >> 16) * static_cast<uint32_t>(r.n) >> 16);
        if (value < r.lo || value > r.hi) return false;
    }
    return true;
}

// The state before the first draw; the search walks the states whose first draw
// gives the first roll, so only the later rolls are left to chance.
inline uint32_t state_for_rolls(std::initializer_list<Roll> rolls) {
    uint32_t inverse = 214013u;  // Newton's steps: the multiplier's inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    const Roll& first = *rolls.begin();
    for (uint32_t high = 0; high < 65536u; ++high) {
        const int32_t value = static_cast<int32_t>(high * static_cast<uint32_t>(first.n) >> 16);
        if (value < first.lo || value > first.hi) continue;
        for (uint32_t low = 0; low < 65536u; ++low) {
            const uint32_t x = high << 16 | low;
            if (rolls_match(x, rolls, true)) return (x - 2531011u) * inverse;
        }
    }
    ADD_FAILURE() << "no generator state gives these rolls";
    return 0;
}

inline void set_rolls(std::initializer_list<Roll> rolls) { SBL_RandState = state_for_rolls(rolls); }

struct Stats {
    uint8_t level = 10;
    uint8_t luck = 0;
    uint8_t initiative = 100;
    uint16_t hp = 1000;
    uint16_t attack = 1000;
    uint16_t defence = 500;
    uint16_t hp_now = 1000;
    uint16_t power = 100;
};

class BattleRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Effects started by the actions look through the battle cameras: fresh ones,
        // in a memory of this test, with no model objects of earlier tests in it.
        sbl_test_reset_memory();
        model_layer_forget();
        effect_camera_init();
        std::memset(&battle_state(), 0, sizeof(BattleState));
        for (int32_t side = 0; side < kBattleSides; ++side) {
            std::memset(&battle_side(side), 0, sizeof(BattleSide));
            BattleUnit* unit = unit_get(side, 0);
            std::memset(unit, 0, sizeof(BattleUnit));
            for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
                battle_side(side).model_row[slot] = static_cast<uint8_t>(side * 3 + slot);
                battle_side(side).mon[slot].stance_bits =
                    static_cast<uint8_t>(kBattleLinkNone << 6 | kBattleLinkNone << 4);
            }
        }
        battle_popups_free_all();
        monster_flags_reset();
        std::memset(game_skill_defs, 0, sizeof(game_skill_defs));
        battle_state().effect_slot = -1;
    }

    // Monster id (with a definition) in a side's slot; the unit's entry holds its stats.
    BattleMonster& put(int32_t side, int32_t slot, int32_t id, const Stats& s = {}, uint8_t energy = 5) {
        monster_flags[id] |= kMonsterHasDef;
        std::memset(&game_monster_defs[id], 0, sizeof(MonsterDef));
        BattleUnitMonster& u = unit_get(side, 0)->monster[slot];
        std::memset(&u, 0, sizeof(u));
        u.def = &game_monster_defs[id];
        u.id = static_cast<uint16_t>(id);
        u.stats.level = s.level;
        u.stats.luck = s.luck;
        u.stats.initiative = s.initiative;
        u.stats.hp = s.hp;
        u.stats.attack = s.attack;
        u.stats.defence = s.defence;
        u.stats.hp_now = s.hp_now;
        u.stats.power = s.power;
        for (CardSlot& card : u.stats.card) card = {255, 0};
        BattleMonster& m = battle_side(side).mon[slot];
        m.unit_mon = &u;
        m.energy = energy;
        return m;
    }

    static MonsterDef& def(int32_t side, int32_t slot) {
        return *const_cast<MonsterDef*>(battle_side(side).mon[slot].unit_mon->def);
    }
    static MonsterStats& stats(int32_t side, int32_t slot) { return battle_side(side).mon[slot].unit_mon->stats; }
    static BattleMonster& mon(int32_t side, int32_t slot) { return battle_side(side).mon[slot]; }

    // Skill id as a card: category, target mode, effect, sub-effect, value, value2.
    static SkillDef& skill(int32_t id, uint8_t category, uint8_t mode, uint8_t effect, uint8_t sub, uint16_t value,
                           uint16_t value2) {
        SkillDef& d = game_skill_defs[id];
        d = {};
        d.category_target = static_cast<uint8_t>(category | mode << 4);
        d.effect = effect;
        d.sub_effect = sub;
        d.value = value;
        d.value2 = value2;
        return d;
    }
    static void give_card(int32_t side, int32_t slot, int32_t card, int32_t id, uint8_t uses = 3) {
        stats(side, slot).card[card] = {static_cast<uint8_t>(id), uses};
    }

    // The number shown by the first active popup of that kind at the row, -1 when none.
    static int32_t popup(int32_t kind, int32_t row) {
        for (const BattlePopup& p : battle_state().popups) {
            if (p.kind == kind && p.row == row) return p.target;
        }
        return -1;
    }
};

}  // namespace battle_test
