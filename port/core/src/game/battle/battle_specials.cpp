/*
 * Applies the results of monster specials, cards, fusions, summonings and escape attempts to the
 * battle's records. In the effect functions a and b are the side and slot that act, c and d those
 * of the target. Most of them check that the monsters are present, work out a signed change, limit
 * it and write it to the target. Cards are looked up through the battle state's skill, while
 * fusion, summoning and escape read their operand from cmd_side, which means something different
 * to each of them.
 */
#include <initializer_list>

#include "port/core/src/game/battle/battle_specials.h"

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_cheats.h"
#include "port/core/src/game/battle/battle_damage.h"
#include "port/core/src/game/battle/battle_popups.h"
#include "port/core/src/game/battle/battle_outcome.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"

namespace {

using CardCategory = BitField<0, 4>;  // SkillDef::category_target

constexpr int32_t kRevivePoints = 500;
constexpr int32_t kAllStatuses = 8;
constexpr int32_t kCardSubStatus = 0;
constexpr int32_t kCardSubSacrifice = 5;
constexpr int32_t kCardSubEnergy = 6;
constexpr uint8_t kAlphaShown = 128;
constexpr uint32_t kFusedReset = 10;  // keep the new entry, re-apply the abilities
constexpr int32_t kLoadMonsterAssets = 4;
constexpr int32_t kSummonArenaSide0 = 17;
constexpr int32_t kSummonArenaSide1 = 14;
constexpr int32_t kSummonArenaAnswered = 18;
constexpr int32_t kAnswerIdStep = 19;  // 161..163 answer a summoning as 180..182
constexpr uint32_t kConfigArena = 3;
constexpr uint8_t kFusedAll = 255;
constexpr int32_t kEscapeRoll = 100;

BattleMonster& mon(int32_t side, int32_t slot) { return *battle_monster(side, slot); }
// Follows unit_mon without a test, so the slot must be known to be filled before this is called.
MonsterStats& stats(int32_t side, int32_t slot) { return mon(side, slot).unit_mon->stats; }
bool filled(int32_t side, int32_t slot) { return battle_slot_filled(side, slot) != 0; }
int32_t row_of(int32_t side, int32_t slot) { return battle_unit_model(side, slot); }

// Works on a signed 32-bit value so that a result below zero is limited before it is narrowed:
// attack 30 less 50 becomes 0, not 65486.
uint16_t clamp_u16(int32_t v, int32_t lo, int32_t hi) { return static_cast<uint16_t>(v < lo ? lo : v > hi ? hi : v); }

void heal(int32_t c, int32_t d, int32_t amount) {
    if (amount < 0) amount = 0;
    // The popup shows the whole amount even when the maximum cuts it: 30 on 90 of 100 shows 30 and
    // leaves 100.
    battle_popup_number(kPopupHeal, row_of(c, d), amount);
    MonsterStats& s = stats(c, d);
    s.hp_now = clamp_u16(s.hp_now + amount, 0, s.hp);
}

// The item bonus counts for the cards of categories 5..9.
int32_t card_bonus(int32_t a, int32_t b, const SkillDef& card) {
    const int32_t category = static_cast<int32_t>(CardCategory::get(card.category_target));
    return category >= 5 && category <= 9 ? mon(a, b).item_bonus : 0;
}

// May return null, so callers test it before use.
const SkillDef* used_card(int32_t a, int32_t b) { return battle_card_def(mon(a, b), battle_state().skill); }

// The target's stats as its unit's marshal makes them now.
void recalc_stats(int32_t side, BattleUnitMonster* u) {
    BattleUnit* unit = unit_get(side, battle_side_unit(side));
    // With any of these missing the stats stay as they were.
    if (unit == nullptr || u->def == nullptr || u->roster == nullptr) return;
    monster_calc_stats(0, side, unit->marshal_def, unit->marshal, &unit->marshal_stats, u->def, u->roster, &u->stats);
}

// The amount comes from the caller, worked out on the old maximum. The stats are rebuilt before
// hp_now is written, so that the rebuild cannot replace the new hit points and the limit is the
// new maximum.
void revive(int32_t a, int32_t c, int32_t d, int32_t amount) {
    BattleMonster& target = mon(c, d);
    battle_status_inflict(&target, kAllStatuses, 0);
    battle_popup_number(kPopupHeal, row_of(c, d), amount);
    recalc_stats(c, target.unit_mon);
    MonsterStats& s = target.unit_mon->stats;
    s.hp_now = clamp_u16(amount, 0, s.hp);
    battle_score_add(a, kRevivePoints);
}

// A status set by a special or a card: points and popups when it took.
void inflict_with_rewards(int32_t a, int32_t c, int32_t d, int32_t status, int32_t level) {
    const int changed = battle_status_inflict(&mon(c, d), status, level);
    // Level 0 and a status that did not take earn neither points nor popups. Points also need a
    // target on the other side.
    if (level == 0 || changed == 0) return;
    if (a != c) battle_score_add(a, kPointsForStatus);
    battle_status_popups(row_of(c, d), battle_status_popup_flag(status));
}

// The fused monster's entry: a new roster record at level 1 raised to the
// average experience of the monsters fused, placed in the fusion slot.
void make_fused(int32_t side, int32_t slot, int32_t id, int32_t exp) {
    BattleSide& s = battle_side(side);
    // Each side has a single record for a fused monster, so a later fusion on that side overwrites
    // the earlier one.
    BattleUnitMonster& u = s.fused_unit_mon;
    u.def = monster_def_get(id);
    u.roster = monster_roster_get(side, id);
    u.id = static_cast<uint16_t>(id);
    if (u.def != nullptr && u.roster != nullptr) {
        // The order matters: the level 1 record is the base that the experience raises, and the
        // stats are then calculated from the raised record.
        roster_init_from_def(1, u.def, u.roster);
        monster_apply_level(exp, u.def, u.roster);
        BattleUnit* unit = unit_get(side, battle_side_unit(side));
        if (unit != nullptr) {
            monster_calc_stats(1, side, unit->marshal_def, unit->marshal, &unit->marshal_stats, u.def, u.roster,
                               &u.stats);
        }
    }
    battle_monster_init(&mon(side, slot), &u);
    monster_set_seen(side, id, 1);
}

// Clears the monsters of the mask (own side) and gives the fused one their
// average experience in `slot`; false when none was there.
bool fuse_mask(int32_t side, int32_t slot, MonsterMask mask, int32_t id) {
    // The mask is a copy, so popping it here leaves the caller's value whole.
    int32_t total = 0;
    int32_t count = 0;
    int32_t s = 0;
    int32_t n = 0;
    while (battle_mask_pop(&mask, &s, &n)) {
        if (!filled(s, n)) continue;
        // Must be read before battle_monster_init empties the slot. Experience of 300 and 500
        // gives the fused monster 400; a remainder is dropped.
        total += stats(s, n).exp;
        ++count;
        battle_monster_init(&mon(s, n), nullptr);
        // Only the model in the fusion slot stays visible; the others consumed are hidden.
        model_set_alpha(row_of(s, n), n == slot ? kAlphaShown : 0);
    }
    // Prevents a division by zero and tells the caller that nothing was fused.
    if (count == 0) return false;
    make_fused(side, slot, id, total / count);
    return true;
}

void after_fusion(int32_t side, int32_t slot) {
    battle_monsters_reset(kFusedReset, battle_mask_bit(side, slot));
    battle_load_pictures(kLoadMonsterAssets);
    battle_place_monster_models(kLoadMonsterAssets);
}

}  // namespace

void battle_heal_special(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    // Counted in hundredths of a percent: an effect value of 20 at level 10 gives 2000 + 500 =
    // 2500, or 25%, which heals 100 of a maximum of 400.
    const uint32_t percent = mon(a, b).unit_mon->def->special.eff_val * 100u + stats(a, b).level * 50u;
    heal(c, d, static_cast<int32_t>(stats(c, d).hp * percent / 10000u));
}

void battle_status_special(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const MonsterSpecial& special = mon(a, b).unit_mon->def->special;
    inflict_with_rewards(a, c, d, special.eff_val, special.eff_val2);
}

// Takes no slot for the acting monster, only its side, which receives the points. A target that
// still has hit points is left alone.
void battle_revive_special(int32_t a, int32_t c, int32_t d) {
    if (!battle_monster_present(c, d)) return;
    if (!filled(c, d) || stats(c, d).hp_now != 0) return;
    revive(a, c, d, stats(c, d).hp / 2);
}

void battle_attack_special(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const MonsterSpecial& special = mon(a, b).unit_mon->def->special;
    MonsterStats& s = stats(c, d);
    // The strength is stored without direction; eff_up chooses the sign.
    const int32_t change = special.eff_up != 0 ? special.eff_val : -special.eff_val;
    s.attack = clamp_u16(s.attack + change, 0, kBattleStatCap);
}

void battle_initiative_special(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const MonsterSpecial& special = mon(a, b).unit_mon->def->special;
    MonsterStats& s = stats(c, d);
    // The sign is the reverse of the attack special's, because a lower initiative is the better
    // one: a raise of 20 takes 100 to 80. It does not go below 1.
    const int32_t change = special.eff_up != 0 ? -special.eff_val : special.eff_val;
    s.initiative = static_cast<uint8_t>(clamp_u16(s.initiative + change, 1, kBattleInitiativeCap));
}

void battle_energy_special(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const MonsterSpecial& special = mon(a, b).unit_mon->def->special;
    BattleMonster& target = mon(c, d);
    const int32_t change = special.eff_up != 0 ? special.eff_val : -special.eff_val;
    const int32_t energy = target.energy + change;
    battle_set_energy(&target, energy > kBattleEnergyCap ? kBattleEnergyCap : energy);
}

void battle_heal_card(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const SkillDef* card = used_card(a, b);
    if (card == nullptr) return;
    // A value of 30 on a maximum of 400 heals 120 plus the item bonus.
    heal(c, d, card->value * stats(c, d).hp / 100 + card_bonus(a, b, *card));
    // Any sub-effect at all makes the same status call as a revival, with level 0.
    if (card->sub_effect != 0) battle_status_inflict(&mon(c, d), kAllStatuses, 0);
}

void battle_revive_card(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const SkillDef* card = used_card(a, b);
    if (card == nullptr || !filled(c, d) || stats(c, d).hp_now != 0) return;
    // Unlike the special, a revival by card adds the item bonus to the half of the maximum.
    revive(a, c, d, stats(c, d).hp / 2 + card_bonus(a, b, *card));
}

void battle_status_card(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const SkillDef* card = used_card(a, b);
    if (card != nullptr) inflict_with_rewards(a, c, d, card->value, card->value2);
}

void battle_raise_card(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const SkillDef* card = used_card(a, b);
    if (card == nullptr) return;
    // f gathers the whole attack gain. A sacrifice adds to it below, so attack is written only
    // after the sub-effect has run.
    int32_t f = card->value + card_bonus(a, b, *card);
    uint32_t flags = 0;
    if (card->sub_effect == kCardSubEnergy) {
        const int32_t energy = mon(c, d).energy + card->value2;
        battle_set_energy(&mon(c, d), energy > kBattleEnergyCap ? kBattleEnergyCap : energy);
    } else if (card->sub_effect == kCardSubSacrifice) {
        // The other two slots on the acting side, wrapping round: from slot 1 these are 2 and 0.
        for (const int32_t n : {(b + 1) % kBattleSlots, (b + 2) % kBattleSlots}) {
            if (!battle_monster_alive(a, n)) continue;
            // Kept in a variable because hp_now is overwritten before the gain is worked out. With
            // 200 hit points and value2 50 the ally loses 100 and f grows by 50, half the loss.
            const int32_t hp = stats(a, n).hp_now;
            const int32_t loss = hp * card->value2 / 100;
            battle_popup_number(kPopupDamage, row_of(a, n), loss);
            stats(a, n).hp_now = static_cast<uint16_t>(
                battle_hp_through_cheats(&mon(a, n), kHpChangeSacrifice, hp, hp - loss > 0 ? hp - loss : 0));
            f += hp * card->value2 / 200;
        }
    } else if (card->sub_effect == kCardSubStatus) {
        bool took = false;
        flags = battle_apply_status_word(a, c, d, card->value2, &took);
    }
    MonsterStats& s = stats(c, d);
    s.attack = clamp_u16(s.attack + f, 0, kBattleStatCap);
    battle_status_popups(row_of(c, d), flags);
}

void battle_lower_card(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const SkillDef* card = used_card(a, b);
    if (card == nullptr) return;
    MonsterStats& s = stats(c, d);
    // The bonus strengthens the cut: 100 less a value of 30 and a bonus of 5 leaves 65.
    s.attack = clamp_u16(s.attack - (card->value + card_bonus(a, b, *card)), 0, kBattleStatCap);
    battle_set_energy(&mon(c, d), mon(c, d).energy - card->value2);
}

void battle_fuse(int32_t side, int32_t slot) {
    const BattleState& b = battle_state();
    // Here cmd_side is the mask of monsters to fuse and mon is the id of the result. If the mask
    // finds nobody, the side's fusion record stays unchanged.
    if (!fuse_mask(side, slot, b.cmd_side, static_cast<int32_t>(b.mon))) return;
    BattleSide& s = battle_side(side);
    // The mask holds eight bits for each side, so side 1 with 0x0300 is stored as 0x03.
    s.fused_mask = static_cast<uint8_t>(b.cmd_side >> (side * 8));
    s.fused_slot = static_cast<uint8_t>(slot);
    after_fusion(side, slot);
}

void battle_summon(int32_t side, int32_t slot) {
    BattleState& b = battle_state();
    // Here cmd_side is the id of the monster to summon, not a mask.
    int32_t id = static_cast<int32_t>(b.cmd_side);
    int32_t arena = side == 1 ? kSummonArenaSide1 : kSummonArenaSide0;
    // The other side's summoned monster standing opposite answers the summoning.
    BattleMonster* opposite = battle_monster(1 - side, slot);
    if (opposite != nullptr && opposite->unit_mon != nullptr && opposite->unit_mon->id >= 161 &&
        opposite->unit_mon->id <= 163) {
        arena = kSummonArenaAnswered;
        // Both summoned monsters move up by 19: an opposing 161 becomes 180, and a summoned 162
        // arrives as 181. The definition is fetched again to match the new id.
        opposite->unit_mon->id = static_cast<uint16_t>(opposite->unit_mon->id + kAnswerIdStep);
        opposite->unit_mon->def = monster_def_get(opposite->unit_mon->id);
        id += kAnswerIdStep;
    }
    b.arena = static_cast<uint8_t>(arena);
    game_config_set(kConfigArena, static_cast<uint32_t>(arena));
    battle_set_terrain(kTerrainNone);
    // A summoning uses up the side's whole mask, and fused_mask is then set to 255 instead of a
    // list of slots.
    if (!fuse_mask(side, slot, battle_side_mask(side), id)) return;
    BattleSide& s = battle_side(side);
    s.fused_mask = kFusedAll;
    s.fused_slot = static_cast<uint8_t>(slot);
    after_fusion(side, slot);
}

int battle_escape_roll(int32_t side) {
    BattleState& b = battle_state();
    // Here cmd_side is the starting chance. Each living monster of the side adds 255 less its
    // initiative and each living opponent takes the same away: 50 with an own 200 and an opposing
    // 180 gives 50 + 55 - 75 = 30.
    int32_t chance = static_cast<int32_t>(b.cmd_side);
    for (int32_t n = 0; n < kBattleSlots; ++n) {
        if (battle_monster_alive(side, n)) chance += 255 - stats(side, n).initiative;
        if (battle_monster_alive(1 - side, n)) chance -= 255 - stats(1 - side, n).initiative;
    }
    chance = chance < 0 ? 0 : chance > 100 ? 100 : chance;
    // The limited chance replaces the starting one, so a second call without a new start would
    // build on this result.
    b.cmd_side = static_cast<uint32_t>(chance);
    // The comparison is strict: a chance of 30 succeeds on a roll of 29 or less.
    return chance > SBL_Randi(kEscapeRoll) ? 1 : 0;
}
