/*
 * Finds the card a player's monster holds at a given position and row, and answers whether it can
 * be used on the map, how it aims, and what using it does. Lookups go through two helpers that
 * turn a bad unit, position or row into null, so the public functions simply answer 0 there. A use
 * is taken off the card once an effect has been applied, and the return value tells the unit
 * window whether one target or the whole unit was treated.
 */
#include <algorithm>

#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_pad_input.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

// Bit 0 must be set and bits 2 and 3 clear, while bit 1 is ignored: 0x01, 0x03 and 0x11 pass, 0x05
// does not.
constexpr uint8_t kMapUsableMask = 0x0D, kMapUsable = 1;
constexpr uint8_t kClassLimit = 48, kHealOneLast = 15, kHealAllLast = 31;
constexpr uint8_t kEffectHeal = 0, kEffectRevive = 1;
constexpr uint16_t kNoMonster = 0xFFFF;

// Takes a position as the windows count it, not an index into unit->monster; hud_toggle01 converts
// between the two.
BattleUnitMonster* monster_at(int32_t unit, int32_t position) {
    MapUnit* u = map_unit(0, unit);
    if (u == nullptr || u->unit == nullptr || position < 0 || position > 2) return nullptr;
    BattleUnitMonster* mon = &u->unit->monster[hud_toggle01(position)];
    return mon->id == kNoMonster ? nullptr : mon;
}

CardSlot* card_at(int32_t unit, int32_t position, int32_t row) {
    BattleUnitMonster* mon = monster_at(unit, position);
    if (mon == nullptr || row < 0 || row > 2) return nullptr;
    return &mon->stats.card[row];
}

// Multiplies before dividing, so small percentages survive integer division: with hp 250, hp_now
// 100 and 30 percent, 75 is added and the result is 175. The sum is capped at hp.
void heal(BattleUnitMonster& mon, int32_t percent) {
    mon.stats.hp_now = uint16_t(std::min<int32_t>(mon.stats.hp, mon.stats.hp_now + percent * mon.stats.hp / 100));
}

}  // namespace

int map_item_usable(int32_t unit, int32_t monster, int32_t row) {
    const CardSlot* card = card_at(unit, monster, row);
    if (card == nullptr) return 0;
    const SkillDef* s = skill_def_get(card->skill);
    return s != nullptr && (s->category_target & kMapUsableMask) == kMapUsable && card->uses > 0;
}

// Sixteen categories make a class: 0 to 15 give 1, 16 to 31 give 2, 32 to 47 give 3. From 48 up,
// or without a card, the class is 0.
int32_t map_item_class(int32_t unit, int32_t monster, int32_t row) {
    const CardSlot* card = card_at(unit, monster, row);
    const SkillDef* s = card != nullptr ? skill_def_get(card->skill) : nullptr;
    if (s == nullptr || s->category_target >= kClassLimit) return 0;
    return s->category_target / 16 + 1;
}

// Returns 0 when nothing happened, 1 for a single target and 2 for the whole unit. It does not
// look at kMapUsableMask, so callers test map_item_usable first.
int32_t map_item_use(int32_t unit, int32_t monster, int32_t row, int32_t target) {
    CardSlot* card = card_at(unit, monster, row);
    const SkillDef* s = card != nullptr ? skill_def_get(card->skill) : nullptr;
    BattleUnitMonster* aim = monster_at(unit, target);
    // A non-null s implies a non-null card, which is why uses can be read here. A null aim is left
    // to the branches that need a target.
    if (s == nullptr || card->uses == 0) return 0;
    const uint8_t category = s->category_target;
    // The healing percentage is the record's byte 4: value's high byte as the disc stores it.
    const int32_t amount = s->value >> 8;
    if (s->effect == kEffectHeal && category <= kHealOneLast) {
        if (aim == nullptr || aim->stats.hp_now == 0) return 0;
        heal(*aim, amount);
        --card->uses;
        return 1;
    }
    if (s->effect == kEffectHeal && category <= kHealAllLast) {
        // Fallen monsters are skipped, and the use is spent even if everyone was already at full
        // hp.
        for (int32_t p = 0; p < 3; ++p)
            if (BattleUnitMonster* mon = monster_at(unit, p); mon != nullptr && mon->stats.hp_now != 0) heal(*mon, amount);
        --card->uses;
        return 2;
    }
    // A heal effect from category 32 up also lands here and revives. The target must be at 0 hp
    // and returns with half: hp 101 gives 50.
    if (s->effect == kEffectRevive || s->effect == kEffectHeal) {
        if (aim == nullptr || aim->stats.hp_now != 0) return 0;
        aim->stats.hp_now = uint16_t(aim->stats.hp / 2);
        --card->uses;
        return 1;
    }
    return 0;
}
