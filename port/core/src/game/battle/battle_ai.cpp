/*
 * Chooses and records what a computer-controlled monster does on its turn. battle_cpu_choose tries
 * the rules in a fixed order; a rule that finds a use for the special, a card or a plain attack
 * writes it to the shared battle state and returns true, which ends the search. Rules build masks
 * of monsters, narrow them with battle_cpu_select by a stat or a status, and let battle_cpu_pick
 * turn a target mode into the final target. Nothing is carried out here: the committed action sits
 * in a delay phase, with the phase that starts it stored beside it. Random draws happen inside the
 * conditions, so reordering tests or rules changes the sequence of rolls as well as the
 * priorities.
 */
#include <initializer_list>

#include "port/core/src/game/battle/battle_ai.h"

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

using CardTargetMode = BitField<4, 4>;  // SkillDef::category_target

// One pair recipe: ids a and b match in either order, and result is the id that ends up in the
// battle state's mon field.
struct Fusion2 {
    uint16_t a;
    uint16_t b;
    int32_t result;
};
struct Fusion3 {
    uint16_t id[3];
    int32_t result;
};

constexpr Fusion2 kFusion2[] = {
    {12, 19, 15},    {82, 6, 7},   {6, 11, 9},   {53, 5, 14},   {65, 74, 69},
    {134, 110, 135}, {80, 79, 78}, {18, 30, 28}, {76, 176, 77},
};
constexpr Fusion3 kFusion3[] = {
    {{0, 172, 173}, 2},
    {{133, 36, 140}, 48},
    {{154, 155, 156}, 160},
};

// The kind and effect numbers are also offsets: a rule adds them to kPhaseSpecialFirst or
// kPhaseCardFirst to get the phase that starts the action, so they must stay in step with the
// phase numbering.
constexpr int32_t kSpecialKindHeal = 2;
constexpr int32_t kSpecialKindCure = 3;
constexpr int32_t kSpecialKindNone = 8;  // counts as kind 0
constexpr int32_t kCardEffectCure = 3;
constexpr int32_t kCardEffectFirstAttack = 2;
// Both limits are strict: a monster at exactly 50 percent is not wounded, and one at exactly 30 is
// not critical.
constexpr int32_t kWoundedPercent = 50;
constexpr int32_t kCriticalPercent = 30;
constexpr int32_t kFusionEnergy = 1;
// Target modes with a random single choice; battle_cpu_pick answers other modes with the whole
// mask.
constexpr int32_t kPickActor = 0;
constexpr int32_t kPickOther = 3;
constexpr int32_t kCommitDelay = 10;
// Rolls of 3 until a slot of the mask comes up, but never more than this: a
// run this long is astronomically rare, and then the first slot of the mask is taken.
constexpr int32_t kPickRolls = 64;

enum Banner : uint8_t { kBannerBasic = 0, kBannerSpecial = 1, kBannerCard = 2 };

// Dereferences without a check, so the slot must hold a monster. battle_cpu_choose has tested the
// acting slot, and the selections test battle_monster_alive first.
BattleMonster& mon(int32_t side, int32_t slot) { return *battle_monster(side, slot); }

// Rounds down, so 149 of 300 gives 49 and counts as below 50. A maximum of zero gives 0 instead of
// dividing by zero.
int32_t hp_percent(const MonsterStats& s) { return s.hp == 0 ? 0 : static_cast<int32_t>(s.hp_now * 100u / s.hp); }

// The chosen action waits 10 frames in the delay phase, then starts at `confirm`.
void commit_action(MonsterMask target, uint8_t banner, int32_t confirm) {
    BattleState& b = battle_state();
    b.target_mask = target;
    b.banner = banner;
    b.phase_timer = kCommitDelay;
    b.phase = kPhaseActionDelay;
    b.confirm_phase = static_cast<uint8_t>(confirm);
}

// Takes the targets out of the bystanders, so no monster is in both masks.
void commit(MonsterMask target, MonsterMask bystanders, uint8_t banner, int32_t confirm) {
    battle_state().bystander_mask = bystanders & ~target;
    commit_action(target, banner, confirm);
}

// Stores the card's index in the hand (0 to 2) in the battle state, not the id of its skill.
void commit_card(int32_t card, MonsterMask target, MonsterMask bystanders, int32_t confirm) {
    battle_state().skill = card;
    commit(target, bystanders, kBannerCard, confirm);
}

// What a rule needs to judge one card; filled only when card_view returns true.
struct CardView {
    const SkillDef* def;
    MonsterMask targets;
    MonsterMask bystanders;
    // Handed to battle_cpu_pick as its target mode.
    int32_t mode;
};

// Card i when it has uses left, with its targets now.
bool card_view(int32_t side, int32_t slot, int32_t i, CardView* out) {
    const BattleMonster& m = mon(side, slot);
    const SkillDef* def = battle_card_def(m, i);
    // A true result still allows an empty target mask, so the rules test the targets themselves
    // where they matter.
    if (def == nullptr || m.unit_mon->stats.card[i].uses == 0) return false;
    out->def = def;
    out->targets = battle_card_targets(side, slot, m.unit_mon->stats.card[i].skill, &out->bystanders);
    out->mode = static_cast<int32_t>(CardTargetMode::get(def->category_target));
    return true;
}

// Acts only when an ally is down, and prefers the special to a card. The target is picked from the
// downed allies alone, even if the action could reach others.
bool rule_revive(int32_t side, int32_t slot, const MonsterSpecial& special) {
    const MonsterMask down = battle_mask_filter(kFilterDown, battle_side_mask(side));
    if (down == 0) return false;
    MonsterMask bystanders = 0;
    if ((battle_special_ready(side, slot, &bystanders) & down) && special.target_kind == kSpecialKindRevive) {
        commit(battle_cpu_pick(side, slot, special.target_mode, down), bystanders, kBannerSpecial,
               kPhaseSpecialFirst + 4);
        return true;
    }
    for (int32_t i = 0; i < 3; ++i) {
        CardView card;
        if (!card_view(side, slot, i, &card) || card.def->effect != kCardEffectRevive || !(card.targets & down)) {
            continue;
        }
        commit_card(i, battle_cpu_pick(side, slot, card.mode, down), card.bystanders,
                    kPhaseCardFirst + kCardEffectRevive);
        return true;
    }
    return false;
}

bool rule_heal(int32_t side, int32_t slot, const MonsterSpecial& special) {
    const MonsterMask own = battle_side_mask(side);
    if (battle_cpu_select(own, kSelectHpPercent, kCmpLess, kWoundedPercent) == 0) return false;
    const MonsterMask alive = battle_mask_filter(kFilterAlive, own);
    // Mode 0 goes to the weakest wounded ally instead of a random one: with allies at 45, 20 and
    // 30 percent it takes the one at 20. Other modes choose among the living allies through
    // battle_cpu_pick.
    const auto target_in = [&](int32_t mode) {
        return mode != 0 ? battle_cpu_pick(side, slot, mode, alive)
                         : battle_cpu_select(own, kSelectBest | kSelectHpPercent, kCmpLess, kWoundedPercent);
    };
    MonsterMask bystanders = 0;
    if ((battle_special_ready(side, slot, &bystanders) & alive) && special.target_kind == kSpecialKindHeal) {
        commit(target_in(special.target_mode), bystanders, kBannerSpecial, kPhaseSpecialFirst + kSpecialKindHeal);
        return true;
    }
    for (int32_t i = 0; i < 3; ++i) {
        CardView card;
        if (!card_view(side, slot, i, &card) || card.def->effect != kCardEffectHeal || !(card.targets & alive)) {
            continue;
        }
        commit_card(i, target_in(card.mode), card.bystanders, kPhaseCardFirst + kCardEffectHeal);
        return true;
    }
    return false;
}

// Fusion is a last resort: the monster must be below 30 percent HP or have at most 1 energy. At 80
// percent with 2 energy the rule gives up at once.
bool rule_fusion(int32_t side, int32_t slot) {
    const BattleMonster& m = mon(side, slot);
    if (hp_percent(m.unit_mon->stats) >= kCriticalPercent && m.energy > kFusionEnergy) return false;
    BattleState& b = battle_state();
    for (int32_t i = 0; i < 3; ++i) {
        CardView card;
        if (!card_view(side, slot, i, &card) || card.def->effect != kCardEffectFusion) continue;
        // The three-way recipe is tried before any pair, so a full team that matches one never
        // settles for a pair.
        const int32_t three = battle_fusion3_result(side);
        if (three >= 0) {
            b.mon = static_cast<uint32_t>(three);
            // Each side owns eight bits of the mask: side 0 gives 0xFF and side 1 gives 0xFF00.
            b.cmd_side = 0xFFu << (side * 8);
            b.pick = 0;
            commit_card(i, b.cmd_side, 0, kPhaseFusionAll);
            return true;
        }
        // Tries the other two slots in turn, wrapping around: slot 1 looks at 2, then 0.
        for (const int32_t p : {(slot + 1) % kBattleSlots, (slot + 2) % kBattleSlots}) {
            const int32_t two = battle_monster_alive(side, p) ? battle_fusion2_result(side, slot, side, p) : -1;
            if (two < 0) continue;
            b.mon = static_cast<uint32_t>(two);
            // The partner alone is the target, while cmd_side also includes the acting monster's
            // mask.
            b.cmd_side = battle_mask_bit(side, p) | b.menu_actor;
            b.pick = static_cast<uint8_t>(slot);
            commit_card(i, battle_mask_bit(side, p), 0, kPhaseFusionAll);
            return true;
        }
    }
    return false;
}

bool rule_cure(int32_t side, int32_t slot, const MonsterSpecial& special) {
    // The threshold is compared with the status number, so statuses numbered from kStatusPoison up
    // count as ailing and lower ones do not.
    const MonsterMask ailing =
        battle_cpu_select(battle_side_mask(side), kSelectStatus, kCmpGreaterEqual, kStatusPoison);
    if (ailing == 0) return false;
    MonsterMask bystanders = 0;
    // Only a cure whose eff_val2 is zero is used here; rule_special may still choose the others.
    if ((battle_special_ready(side, slot, &bystanders) & ailing) && special.target_kind == kSpecialKindCure &&
        special.eff_val2 == 0) {
        commit(battle_cpu_pick(side, slot, special.target_mode, ailing), bystanders, kBannerSpecial,
               kPhaseSpecialFirst + kSpecialKindCure);
        return true;
    }
    for (int32_t i = 0; i < 3; ++i) {
        CardView card;
        if (!card_view(side, slot, i, &card) || card.def->effect != kCardEffectCure || card.def->value2 != 0 ||
            !(card.targets & ailing)) {
            continue;
        }
        commit_card(i, battle_cpu_pick(side, slot, card.mode, ailing), card.bystanders,
                    kPhaseCardFirst + kCardEffectCure);
        return true;
    }
    return false;
}

bool rule_special(int32_t side, int32_t slot, const MonsterSpecial& special) {
    MonsterMask bystanders = 0;
    const MonsterMask targets = battle_special_ready(side, slot, &bystanders);
    // One chance in three. The roll is drawn only when there are targets, because the left test
    // stops first.
    if (targets == 0 || SBL_Randi(3) != 0) return false;
    const int32_t kind = special.target_kind == kSpecialKindNone ? 0 : special.target_kind;
    // Heal, revive and the plain cure of allies belong to the earlier rules, which check that
    // someone needs them; here they would be spent at random.
    if (kind == kSpecialKindHeal || kind == kSpecialKindRevive) return false;
    if (kind == kSpecialKindCure && (targets & battle_side_mask(side)) && special.eff_val2 == 0) return false;
    commit(battle_cpu_pick(side, slot, special.target_mode, targets), bystanders, kBannerSpecial,
           kPhaseSpecialFirst + kind);
    return true;
}

bool rule_card(int32_t side, int32_t slot) {
    for (int32_t i = 0; i < 3; ++i) {
        CardView card;
        if (!card_view(side, slot, i, &card) || card.targets == 0) continue;
        const int32_t effect = card.def->effect;
        if (effect < kCardEffectFirstAttack || effect == kCardEffectFusion) continue;
        if (effect == kCardEffectCure && (card.targets & battle_side_mask(side)) && card.def->value2 == 0) continue;
        // Each eligible card gets its own one-in-three roll, in hand order. With three such cards,
        // one is played 19 times in 27.
        if (SBL_Randi(3) != 0) continue;
        commit_card(i, battle_cpu_pick(side, slot, card.mode, card.targets), card.bystanders, kPhaseCardFirst + effect);
        return true;
    }
    return false;
}

// Target order: the weakest living enemy below 30 percent HP, then one time in three the enemy
// with the highest attack, otherwise a random living enemy. Fails only when no enemy is alive.
bool rule_basic_attack(int32_t side, int32_t slot) {
    const MonsterMask enemies = battle_side_mask(1 - side);
    MonsterMask target = battle_cpu_select(enemies, kSelectBest | kSelectHpPercent, kCmpLess, kCriticalPercent);
    if (target == 0 && SBL_Randi(3) == 0) {
        target = battle_cpu_select(enemies, kSelectBest | kSelectAttack, kCmpGreater, 0);
    }
    if (target == 0) target = battle_cpu_pick(side, slot, kPickOther, battle_mask_filter(kFilterAlive, enemies));
    if (target == 0) return false;
    commit_action(target, kBannerBasic, kPhaseBasicFirst);
    return true;
}

// The value a selection kind reads of a monster.
int32_t select_value(const BattleMonster& m, int32_t kind) {
    const MonsterStats& s = m.unit_mon->stats;
    switch (kind) {
        case kSelectHpPercent: return hp_percent(s);
        case kSelectAttack: return s.attack;
        case kSelectDefence: return s.defence;
        case kSelectPower: return s.power;
        case kSelectEnergy: return m.energy;
        default: return 0;
    }
}

bool has_id(int32_t side, int32_t slot, int32_t id) {
    const BattleMonster* m = battle_monster(side, slot);
    return m != nullptr && m->unit_mon != nullptr && m->unit_mon->id == id;
}

}  // namespace

// An unknown comparison is false, so a selection made with it comes out empty.
int battle_cpu_compare(int32_t cmp, int32_t value, int32_t threshold) {
    switch (cmp) {
        case kCmpLess: return value < threshold;
        case kCmpLessEqual: return value <= threshold;
        case kCmpEqual: return value == threshold;
        case kCmpNotEqual: return value != threshold;
        case kCmpGreaterEqual: return value >= threshold;
        case kCmpGreater: return value > threshold;
        case kCmpAlways: return 1;
        default: return 0;
    }
}

// Dead monsters are dropped whatever the kind, so this cannot find downed ones. An empty result is
// 0.
MonsterMask battle_cpu_select(MonsterMask mask, int32_t kind, int32_t cmp, int32_t threshold) {
    const int32_t base = kind & 0x7F;
    // Status selections ignore the best flag and return all matches.
    const bool best = (kind & kSelectBest) != 0 && base != kSelectStatus;
    MonsterMask out = 0;
    int32_t side = 0;
    int32_t slot = 0;
    while (battle_mask_pop(&mask, &side, &slot)) {
        if (!battle_monster_alive(side, slot)) continue;
        const BattleMonster& m = mon(side, slot);
        if (base == kSelectStatus) {
            const uint8_t bits = battle_status_summary(side, slot);
            for (int32_t k = 0; k < kBattleStatusCount; ++k) {
                // Tests the numbers of the statuses present: with bits 0101 and "at least 2",
                // status 0 fails and status 2 matches.
                if ((bits & (1u << k)) && battle_cpu_compare(cmp, k, threshold)) {
                    out |= battle_mask_bit(side, slot);
                    break;
                }
            }
            continue;
        }
        const int32_t value = select_value(m, base);
        if (!battle_cpu_compare(cmp, value, threshold)) continue;
        // The match becomes the new threshold, so later monsters must beat it and the comparison
        // sets the direction: less finds the lowest, greater the highest. With a strict comparison
        // the first of equal values stays.
        if (best) {
            out = battle_mask_bit(side, slot);
            threshold = value;
        } else {
            out |= battle_mask_bit(side, slot);
        }
    }
    return out;
}

MonsterMask battle_cpu_pick(int32_t side, int32_t slot, int32_t mode, MonsterMask mask) {
    if (mask == 0) return 0;
    if (mode != kPickActor && mode != kPickOther) return mask;
    // The coin is tossed before the mask is checked, so mode 0 always uses up this roll. On heads
    // the actor targets itself if the mask allows it; otherwise its own side is searched, where it
    // can still come up.
    if (mode == kPickActor && SBL_Randi(2) == 0 && (mask & battle_mask_bit(side, slot))) {
        return battle_mask_bit(side, slot);
    }
    const int32_t searched = mode == kPickActor ? side : 1 - side;
    const MonsterMask within = mask & battle_side_mask(searched);
    // Without this exit an empty side would use up all the rolls for nothing.
    if (within == 0) return 0;
    for (int32_t i = 0; i < kPickRolls; ++i) {
        // Rolling again on a miss gives the slots in the mask equal chances, without counting
        // them.
        const MonsterMask bit = battle_mask_bit(searched, SBL_Randi(3));
        if (within & bit) return bit;
    }
    // Isolates the lowest set bit: 0110 gives 0010.
    return within & (~within + 1);
}

// Ids 12 and 19 give 15 in either order. No match, or a dead monster, gives -1; callers test for a
// negative value.
int32_t battle_fusion2_result(int32_t side, int32_t slot, int32_t other_side, int32_t other_slot) {
    if (!battle_monster_alive(side, slot) || !battle_monster_alive(other_side, other_slot)) return -1;
    const int32_t x = mon(side, slot).unit_mon->id;
    const int32_t y = mon(other_side, other_slot).unit_mon->id;
    for (const Fusion2& row : kFusion2) {
        if ((row.a == x && row.b == y) || (row.a == y && row.b == x)) return row.result;
    }
    return -1;
}

// Needs all slots of the side alive; the three ids may stand in any order.
int32_t battle_fusion3_result(int32_t side) {
    for (int32_t n = 0; n < kBattleSlots; ++n) {
        if (!battle_monster_alive(side, n)) return -1;
    }
    for (const Fusion3& row : kFusion3) {
        // Marks slots already matched, so one monster cannot fill two places of a recipe.
        bool used[kBattleSlots] = {};
        bool all = true;
        for (const uint16_t id : row.id) {
            bool found = false;
            for (int32_t n = 0; n < kBattleSlots && !found; ++n) {
                if (!used[n] && has_id(side, n, id)) used[n] = found = true;
            }
            all &= found;
        }
        if (all) return row.result;
    }
    return -1;
}

int battle_cpu_choose(int32_t side, int32_t slot) {
    const BattleMonster* m = battle_monster(side, slot);
    // Leaves the battle state untouched, phase included, unlike the other return of 0 at the end.
    if (m == nullptr || m->unit_mon == nullptr || m->unit_mon->def == nullptr) return 0;
    const MonsterSpecial& special = m->unit_mon->def->special;
    // A silenced monster skips straight to the basic attack: no special, card or fusion, and no
    // defend or wait roll either.
    if (!(battle_status_summary(side, slot) & (1u << kStatusSilence))) {
        if (rule_revive(side, slot, special) || rule_heal(side, slot, special)) return 1;
        // The chain stops at the first rule that commits; running another would overwrite its
        // target and phase.
        if (rule_fusion(side, slot) || rule_cure(side, slot, special) || rule_special(side, slot, special) ||
            rule_card(side, slot)) {
            return 1;
        }
        if (SBL_Randi(6) == 0) {
            battle_state().phase = kPhaseDefend;
            return 1;
        }
        // Reached five times in six, so the chosen wait comes up 1 time in 12 and the basic attack
        // gets the remaining 3 in 4. This wait returns 1, as a decision made.
        if (SBL_Randi(10) == 0) {
            battle_state().phase = kPhaseWait;
            return 1;
        }
    }
    if (rule_basic_attack(side, slot)) return 1;
    // Reached only when there is no living enemy to attack; the phase is still set so that the
    // turn has a next step.
    battle_state().phase = kPhaseWait;
    return 0;
}
