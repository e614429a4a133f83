/*
 * Rolls whether attacks land, turns attack power into damage and carries out what follows a hit.
 * Attackers are given as side and slot (a, b), targets as (c, d). The damage functions each build
 * a power, derive a damage number and pass it to common_end, whose step bits select halving,
 * status reactions, HP loss, score and defeat rewards. They do not test whether the hit itself
 * landed; the landing tests are separate calls for the caller to make first. HP and energy are
 * stored only through the cheat functions, and the random rolls share one generator, so adding or
 * reordering a roll changes the results after it.
 */
#include <initializer_list>

#include "port/core/src/game/battle/battle_damage.h"

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_cheats.h"
#include "port/core/src/game/battle/battle_popups.h"
#include "port/core/src/game/battle/battle_outcome.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

using ClassId = BitField<0, 4>;       // MonsterDef::class_growth
using CardCategory = BitField<0, 4>;  // SkillDef::category_target
using StatusOf = BitField<8, 8>;      // a status word
using LevelOf = BitField<0, 8>;

// Hit and critical rolls are out of 1000, so a luck factor counts tenths of a percent per luck
// point. A standing target with luck 40 is missed 40 * 5 = 200 times in 1000; guarding raises that
// to 40 * 20 = 800.
constexpr int32_t kHitRoll = 1000;
constexpr int32_t kLuckGuarding = 20;
constexpr int32_t kLuckStanding = 5;
constexpr int32_t kBlindPenalty = 750;
constexpr int32_t kCriticalLuck = 5;
constexpr int32_t kSpread = 201;  // r201 - 100: the damage's random part, -100..100 per 10,000 of base

// Kinds 1 to 7 have no name here because battle_damage_basic reads them as a target class plus
// one.
enum ArtKind : int32_t { kArtStatus = 0, kArtSlowing = 8, kArtDraining = 9, kArtSureHit = 10 };
enum PassiveCard : int32_t { kPassiveStatus = 0, kPassiveCritical = 1, kPassiveSureHit = 3 };
enum CardSub : int32_t { kCardSubStatus = 0, kCardSubEnergy = 6 };

// Which steps of the hits' common end a kind of hit takes.
enum EndStep : uint32_t {
    kEndGuardHalves = 1u << 0,
    kEndTargetStatuses = 1u << 1,
    kEndGuardRewards = 1u << 2,
    kEndApply = 1u << 3,
    kEndDefeat = 1u << 4,
    kEndStatusPopups = 1u << 5,
};
constexpr uint32_t kEndBasic = 0x3F;
constexpr uint32_t kEndSpecial = kEndGuardHalves | kEndTargetStatuses | kEndGuardRewards | kEndApply | kEndDefeat;
// Without kEndTargetStatuses a linked hit sets off no counterattack and is not lowered by the
// target's shield or reduced-damage protection.
constexpr uint32_t kEndLinked = kEndGuardHalves | kEndGuardRewards | kEndApply | kEndDefeat;
// A card hit is still halved by guarding, but earns the guard no experience or points.
constexpr uint32_t kEndCard = kEndGuardHalves | kEndApply | kEndDefeat | kEndStatusPopups;

constexpr int32_t kCriticalExp = 2;
constexpr int32_t kCriticalPoints = 500;
constexpr int32_t kGuardExp = 2;
constexpr int32_t kGuardPoints = 50;
constexpr int32_t kWeakenAttack = 100;
constexpr int32_t kReducedPercent = 80;
constexpr int32_t kDefeatExpUnderdog = 8;
constexpr int32_t kDefeatExp = 4;

BattleMonster& mon(int32_t side, int32_t slot) { return *battle_monster(side, slot); }
MonsterStats& stats(int32_t side, int32_t slot) { return mon(side, slot).unit_mon->stats; }
bool guarding(int32_t side, int32_t slot) { return StanceGuard::get(mon(side, slot).stance_bits) != 0; }
// A target without a definition gives -1. Plus one that is 0, which lies outside art kinds 1..7,
// so no class bonus can match it.
int32_t target_class(int32_t side, int32_t slot) {
    const MonsterDef* def = mon(side, slot).unit_mon->def;
    return def != nullptr ? static_cast<int32_t>(ClassId::get(def->class_growth)) : -1;
}

// The art when its level is reached, else null.
const MonsterAbility* reached_art(int32_t side, int32_t slot) {
    const BattleUnitMonster* u = mon(side, slot).unit_mon;
    if (u->def == nullptr) return nullptr;
    const MonsterAbility& art = u->def->battle_art;
    // A required level of 0 marks an art that does not exist, not one open from the start.
    return art.req_level != 0 && art.req_level <= u->stats.level ? &art : nullptr;
}

bool passive_card(const SkillDef* card) { return card != nullptr && CardCategory::get(card->category_target) == 0; }

// The luck that counts is the target's, while blindness is the attacker's. A guarding target with
// luck 10 gives a threshold of 200, and a blind attacker raises it to 950, leaving 50 rolls in
// 1000 that land. From 1000 upwards no roll can land.
int hit_roll(int32_t a, int32_t b, int32_t c, int32_t d) {
    int32_t threshold = stats(c, d).luck * (guarding(c, d) ? kLuckGuarding : kLuckStanding);
    if (battle_monster_status_bits(mon(a, b)) & (1u << kStatusBlind)) threshold += kBlindPenalty;
    return SBL_Randi(kHitRoll) >= threshold ? 1 : 0;
}

bool critical_roll(int32_t a, int32_t b) { return SBL_Randi(kHitRoll) < stats(a, b).luck * kCriticalLuck; }

// The base doubled for a critical hit, which also rewards the attacker; the popup kind.
int32_t apply_critical(int32_t a, int32_t b, bool critical, int32_t* base) {
    // The base is doubled in place, so this has to run before hit_damage reads it. The experience
    // and points are granted here at once, whatever damage the hit ends up doing.
    if (!critical) return kPopupDamage;
    battle_exp_add(a, b, kCriticalExp);
    battle_score_add(a, kCriticalPoints);
    *base *= 2;
    return kPopupCritical;
}

// Defence counts only while the target guards. With base 3000 and defence 500, the fixed part is
// (3000 - 500) / 10 = 250 and the random part runs from -30 to 30, giving 220..280. A defence far
// above the base ends at 0 rather than healing the target.
int32_t hit_damage(int32_t base, int32_t c, int32_t d) {
    const int32_t def = guarding(c, d) ? stats(c, d).defence : 0;
    const int32_t dmg = (SBL_Randi(kSpread) - 100) * base / 10000 + (base - def) / 10;
    return dmg > 0 ? dmg : 0;
}

int32_t capped(int32_t v) { return v < kBattleDamageCap ? v : kBattleDamageCap; }

void set_hp(int32_t side, int32_t slot, int32_t kind, int32_t hp) {
    BattleMonster& m = mon(side, slot);
    const int32_t old = m.unit_mon->stats.hp_now;
    // The floor at 0 comes before the cheat call, so a hook is never handed a negative new HP.
    m.unit_mon->stats.hp_now = static_cast<uint16_t>(battle_hp_through_cheats(&m, kind, old, hp > 0 ? hp : 0));
}

// The damage as dealt.
int32_t common_end(int32_t a, int32_t b, int32_t c, int32_t d, int32_t dmg, int32_t popup, uint32_t status_flags,
                   uint32_t steps) {
    // Read once, so the halving and the guard rewards below agree on whether the target was
    // guarding.
    const bool guard = guarding(c, d);
    if ((steps & kEndGuardHalves) && guard) dmg /= 2;
    if (steps & kEndTargetStatuses) {
        const uint8_t status = battle_monster_status_bits(mon(c, d));
        // The damage of this hit is already worked out, so the attacker's lost attack shows only
        // in its later hits. The subtraction stops at 0 because the field is unsigned.
        if (status & (1u << kStatusWeaken)) {
            MonsterStats& attacker = stats(a, b);
            attacker.attack =
                static_cast<uint16_t>(attacker.attack > kWeakenAttack ? attacker.attack - kWeakenAttack : 0);
        }
        // The counterattack comes before the target loses HP, so a target that this hit defeats
        // still strikes back. It may bring the attacker to 0 HP and pay out that defeat, and this
        // hit goes on regardless.
        if (status & (1u << kStatusCounter)) battle_counterattack(c, d, a, b);
        // The reductions multiply, each rounding down: 400 becomes 200 by guarding, 100 by the
        // shield and 80 by the protection.
        if (status & (1u << kStatusShield)) dmg /= 2;
        if (ProtectReduced::get(mon(c, d).protect_bits)) dmg = dmg * kReducedPercent / 100;
    }
    if ((steps & kEndGuardRewards) && guard) {
        battle_exp_add(c, d, kGuardExp);
        // A guard that lets nothing through earns the experience twice, 4 instead of 2.
        if (dmg == 0) battle_exp_add(c, d, kGuardExp);
        battle_score_add(c, kGuardPoints);
    }
    if (steps & kEndApply) {
        const int32_t row = battle_unit_model(c, d);
        battle_popup_number(popup, row, dmg);
        // The popup and the score use the full damage, not the HP actually lost: 500 damage to a
        // monster with 100 HP left still scores 500.
        set_hp(c, d, kHpChangeHit, stats(c, d).hp_now - dmg);
        battle_score_add(a, dmg);
    }
    // HP is read again after set_hp, so a hook that keeps the monster above 0 also holds back the
    // defeat rewards.
    if ((steps & kEndDefeat) && stats(c, d).hp_now == 0) battle_defeat_rewards(a, b, c, d);
    if (steps & kEndStatusPopups) battle_status_popups(battle_unit_model(c, d), status_flags);
    return dmg;
}


}  // namespace

void battle_popup_number(int32_t kind, int32_t row, int32_t value) {
    battle_popup_start(kind, row, value, 20, 10, 10, 10);
}

void battle_status_popups(int32_t row, uint32_t flags) {
    for (int32_t status = kStatusPoison; status < kBattleStatusCount; ++status) {
        if (flags & (1u << status)) battle_popup_start(kPopupStatus4 + status - kStatusPoison, row, 0, 0, 10, 10, 10);
    }
}

// The popup flags of a status that took: its own bit for statuses 4..7, all four
// for "all eight". Status specials and cards use this too: their status is a number
// (0..8), so reading its bits 4..7 as flags would never show the status just set.
uint32_t battle_status_popup_flag(int32_t status) {
    if (status >= kBattleStatusCount) return 0xF0;
    return status >= kStatusPoison ? 1u << status : 0;
}

uint32_t battle_apply_status_word(int32_t a, int32_t c, int32_t d, uint32_t word, bool* took) {
    const int32_t status = static_cast<int32_t>(StatusOf::get(word));
    const int32_t level = static_cast<int32_t>(LevelOf::get(word));
    // The word 0x0503 means status 5 at level 3 and yields popup flag 0x20. Level 0 is passed on
    // as well, which clears the status, but it does not count as having taken and gives neither
    // points nor a popup.
    const int changed = battle_status_inflict(&mon(c, d), status, level);
    *took = level != 0 && changed != 0;
    if (!*took) return 0;
    // Statuses put on the attacker's own side score nothing.
    if (a != c) battle_score_add(a, kPointsForStatus);
    return battle_status_popup_flag(status);
}

void battle_set_energy(BattleMonster* m, int32_t energy) {
    // A cost larger than the energy left may be passed as it is: the floor at 0 is applied before
    // the hook sees it and before the narrowing to 8 bits.
    m->energy = static_cast<uint8_t>(battle_energy_through_cheats(m, m->energy, energy < 0 ? 0 : energy));
}

int battle_special_attack_lands(int32_t a, int32_t b, int32_t c, int32_t d) {
    return battle_pair_present(a, b, c, d) ? hit_roll(a, b, c, d) : 0;
}

int battle_status_special_lands(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return 0;
    // A special aimed at the attacker's own side, or one whose eff_up is 0, lands without a roll,
    // so neither luck nor blindness can stop it.
    if (c == a || mon(a, b).unit_mon->def == nullptr || mon(a, b).unit_mon->def->special.eff_up == 0) return 1;
    return hit_roll(a, b, c, d);
}

int battle_basic_attack_lands(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return 0;
    for (int32_t i = 0; i < 3; ++i) {
        const SkillDef* card = battle_card_def(mon(a, b), i);
        // A sure hit returns before hit_roll, so it ignores blindness and guarding and draws no
        // random number.
        if (passive_card(card) && card->sub_effect == kPassiveSureHit) return 1;
    }
    const MonsterAbility* art = reached_art(a, b);
    if (art != nullptr && art->kind == kArtSureHit) return 1;
    return hit_roll(a, b, c, d);
}

void battle_damage_basic(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    int32_t atk = stats(a, b).attack;
    const MonsterAbility* art = reached_art(a, b);
    const int32_t art_kind = art != nullptr ? art->kind : -1;
    // An art of kind 3 adds its value only against a target of class 2.
    if (art_kind >= 1 && art_kind <= 7 && art_kind == target_class(c, d) + 1) atk += art->value;
    bool critical = false;
    for (int32_t i = 0; i < 3; ++i) {
        const SkillDef* card = battle_card_def(mon(a, b), i);
        if (!passive_card(card)) continue;
        // Each passive card adds its value to the attack, whatever its sub effect; the critical
        // test below comes on top of that.
        atk += card->value;
        // A value2 above 6 forces a critical against any class; a lower one needs the target's
        // class to match.
        if (card->sub_effect == kPassiveCritical && (card->value2 > 6 || card->value2 == target_class(c, d))) {
            critical = true;
        }
    }
    int32_t base = capped(atk);
    // The luck roll is skipped when a card has already forced the critical. The cap was applied
    // before the doubling, so a critical base can reach 24000.
    if (!critical) critical = critical_roll(a, b);
    const int32_t popup = apply_critical(a, b, critical, &base);
    const int32_t dmg = hit_damage(base, c, d);

    uint32_t flags = 0;
    bool took = false;
    // The art's status rolls its own landing test, and so does each status card below, so one hit
    // may bring some of them and miss with others.
    if (art_kind == kArtStatus && battle_basic_attack_lands(a, b, c, d)) {
        const uint32_t flag = battle_apply_status_word(a, c, d, art->value, &took);
        if (took) flags = flag;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const SkillDef* card = battle_card_def(mon(a, b), i);
        if (!passive_card(card) || card->sub_effect != kPassiveStatus) continue;
        if (battle_basic_attack_lands(a, b, c, d)) flags |= battle_apply_status_word(a, c, d, card->value2, &took);
    }
    // Initiative is added up in 32 bits and capped at 255, since the field holds 8 bits and would
    // wrap. The draining art instead takes one energy with a chance of luck in 100.
    if (art_kind == kArtSlowing) {
        const int32_t initiative = stats(c, d).initiative + art->value;
        stats(c, d).initiative =
            static_cast<uint8_t>(initiative < kBattleInitiativeCap ? initiative : kBattleInitiativeCap);
    } else if (art_kind == kArtDraining && SBL_Randi(100) < stats(a, b).luck) {
        battle_set_energy(&mon(c, d), mon(c, d).energy - 1);
    }
    // The guard drops only when some damage got through; a hit fully absorbed leaves it standing.
    // It is cleared after common_end, which still needs the stance for halving and rewards.
    if (common_end(a, b, c, d, dmg, popup, flags, kEndBasic) != 0) StanceGuard::set(mon(c, d).stance_bits, 0);
}

void battle_damage_special(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const MonsterSpecial& special = mon(a, b).unit_mon->def->special;
    // An eff_up of 2 makes the special weaker than a plain attack by eff_val; other values add
    // eff_val.
    int32_t power = stats(a, b).attack + (special.eff_up == 2 ? -special.eff_val : special.eff_val);
    if (power < 0) power = 0;
    int32_t base = capped(power);
    const int32_t popup = apply_critical(a, b, critical_roll(a, b), &base);
    const int32_t dmg = hit_damage(base, c, d);
    if (special.eff_up == 1) {
        MonsterStats& target = stats(c, d);
        // The target's attack is lowered before common_end, so a counterattack to this very
        // special already uses the lower value.
        target.attack = static_cast<uint16_t>(target.attack > special.eff_val2 ? target.attack - special.eff_val2 : 0);
    }
    common_end(a, b, c, d, dmg, popup, 0, kEndSpecial);
}

void battle_damage_linked(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const BattleMonster& attacker = mon(a, b);
    int32_t power = stats(a, b).attack + attacker.unit_mon->def->special.eff_val;
    // Partners add their plain attack, without their own arts or cards. Powers of 5000, 4000 and
    // 4500 sum to 13500, are capped at 12000, and a critical then doubles that to 24000.
    for (const uint32_t partner : {StanceLinkA::get(attacker.stance_bits), StanceLinkB::get(attacker.stance_bits)}) {
        const BattleMonster* p =
            partner == kBattleLinkNone ? nullptr : battle_monster(a, static_cast<int32_t>(partner));
        if (p != nullptr && p->unit_mon != nullptr) power += p->unit_mon->stats.attack;
    }
    int32_t base = capped(power);
    const int32_t popup = apply_critical(a, b, critical_roll(a, b), &base);
    common_end(a, b, c, d, hit_damage(base, c, d), popup, 0, kEndLinked);
}

void battle_damage_card(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    const SkillDef* card = battle_card_def(mon(a, b), battle_state().skill);
    if (card == nullptr) return;
    const int32_t category = static_cast<int32_t>(CardCategory::get(card->category_target));
    int32_t f = card->value;
    // The item_bonus gathered from the monster's abilities strengthens only cards of categories 5
    // to 9.
    if (category >= 5 && category <= 9) f += mon(a, b).item_bonus;
    const int32_t l = capped(f);
    // The factor 6554 / 65536 is a tenth in fixed point, and the product fits 32 bits up to the
    // cap of 12000. A value of 3000 gives 300, plus or minus 30. Defence and criticals play no
    // part for cards.
    int32_t dmg = ((l * 6554) >> 16) + l * (SBL_Randi(kSpread) - 100) / 10000;
    if (dmg < 0) dmg = 0;
    uint32_t flags = 0;
    if (card->sub_effect == kCardSubEnergy) {
        battle_set_energy(&mon(c, d), mon(c, d).energy - card->value2);
    } else if (card->sub_effect == kCardSubStatus) {
        bool took = false;
        flags = battle_apply_status_word(a, c, d, card->value2, &took);
    }
    common_end(a, b, c, d, dmg, kPopupDamage, flags, kEndCard);
}

void battle_counterattack(int32_t c, int32_t d, int32_t a, int32_t b) {
    if (!battle_pair_present(c, d, a, b)) return;
    const int32_t attack = stats(c, d).attack;
    // The strike is worth about half a normal hit: attack 1000 gives 50, plus or minus 5. The
    // struck monster's guard and defence are not consulted.
    int32_t dmg = attack / 20 + (SBL_Randi(kSpread) - 100) * (attack >> 1) / 10000;
    if (dmg < 0) dmg = 0;
    if (ProtectReduced::get(mon(a, b).protect_bits)) dmg = dmg * kReducedPercent / 100;
    battle_popup_number(kPopupDamage, battle_unit_model(a, b), dmg);
    // HP is taken here directly instead of through common_end, so a counterattack cannot set off
    // another one.
    set_hp(a, b, kHpChangeHit, stats(a, b).hp_now - dmg);
    battle_score_add(c, dmg);
    if (stats(a, b).hp_now == 0) battle_defeat_rewards(c, d, a, b);
}

void battle_defeat_rewards(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!battle_pair_present(a, b, c, d)) return;
    int32_t alive = 0;
    for (int32_t s = 0; s < kBattleSlots; ++s) alive += battle_monster_alive(a, s) > 0 ? 1 : 0;
    const MonsterStats& target = stats(c, d);
    // The count can be 0 when the striker has itself just fallen, hence the test before dividing.
    // A target of power 900 gives three living monsters 300 each.
    const int32_t share = alive != 0 ? target.power / alive : 0;
    // The striker gets 8 for a target of higher level and 4 otherwise, in addition to its share if
    // it is still alive.
    battle_exp_add(a, b, stats(a, b).level < target.level ? kDefeatExpUnderdog : kDefeatExp);
    for (int32_t s = 0; s < kBattleSlots; ++s) {
        if (battle_monster_alive(a, s) > 0) battle_exp_add(a, s, share);
    }
    // Energy left in the defeated monster raises the score: energy 5 and power 200 give (50 + 100)
    // * 200 / 100 = 300. Beating a target of higher power adds ten points for each point of
    // difference, so 200 against 150 adds 500.
    battle_score_add(a, (mon(c, d).energy * 10 + 100) * target.power / 100);
    if (target.power > stats(a, b).power) battle_score_add(a, (target.power - stats(a, b).power) * 10);
    battle_affinity_drift(a, b, 1, 1);
    battle_affinity_drift(c, d, 0, -1);
}
