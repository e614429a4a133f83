/*
 * Answers what a monster may do and whom a special or card can reach. Small tests on one slot feed
 * battle_monster_matches, battle_mask_filter runs that over a mask of slots, and mode_targets
 * turns a target mode into such filters. Specials arrive there through battle_special_target_set
 * and cards through battle_card_targets, so both share one meaning of the modes. Nothing is
 * cached: an answer holds only until HP, energy, statuses or slots change.
 */
#include "port/core/src/game/battle/battle_targets.h"

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

using ClassId = BitField<0, 4>;       // MonsterDef::class_growth
using CardCategory = BitField<0, 4>;  // SkillDef::category_target
using CardTargetMode = BitField<4, 4>;

constexpr int32_t kAbilityKind14 = 14;
constexpr int32_t kClassFilters = 7;
constexpr int32_t kSpecialCost = 2;
constexpr uint8_t kNoSkill = 255;
constexpr float kQuarterTurn = 16384.0f;

// Monsters standing on an effect's card position are scenery of the effect and never turn.
bool card_position_fixed(int32_t id) { return (id >= 161 && id <= 163) || (id >= 180 && id <= 182); }

// The field can hold 0..15; categories 0, 3, 4 and 10..15 are turned away here, so
// battle_card_targets finds no targets for them.
bool card_category_usable(int32_t category) {
    return category == 1 || category == 2 || (category >= 5 && category <= 9);
}

// A req_level of 0 never counts as reached, though the comparison alone would pass it at any
// level.
bool ability_reached(const MonsterAbility& a, int32_t level) { return a.req_level != 0 && a.req_level <= level; }

// Only unit_mon is checked. Its def may still be null, so callers that read the definition test it
// themselves.
BattleMonster* filled(int32_t side, int32_t slot) {
    BattleMonster* m = battle_monster(side, slot);
    return m != nullptr && m->unit_mon != nullptr ? m : nullptr;
}

// No link passes at once. A linked monster of the same side must be standing, hold 2 energy of its
// own and not be silenced, so one unready partner blocks the whole special.
bool special_partner_ready(int32_t side, uint32_t partner) {
    if (partner == kBattleLinkNone) return true;
    const BattleMonster* p = filled(side, static_cast<int32_t>(partner));
    return p != nullptr && p->unit_mon->stats.hp_now > 0 && p->energy >= kSpecialCost && !SbS6::get(p->sb);
}

// The targets of a special's or a card's target mode; filter g is 1 or 2.
MonsterMask mode_targets(int32_t side, int32_t mode, uint32_t g, MonsterMask own, MonsterMask* bystanders) {
    // Needs side 0 or 1: the two side masks are 0x007 and 0x700.
    const MonsterMask other = battle_side_mask(1 - side);
    const MonsterMask both = battle_side_mask(0) | battle_side_mask(1);
    MonsterMask targets = 0;
    MonsterMask watch = 0;
    if (mode <= 1) {
        targets = battle_mask_filter(g, own);
    } else if (mode == 2) {
        // The menu's actor is taken as it stands, without the alive or down filter g.
        targets = battle_state().menu_actor;
    } else if (mode <= 4) {
        targets = battle_mask_filter(g, other);
    } else if (mode == 5) {
        targets = battle_mask_filter(g, both);
    } else if (mode <= kTargetModeLast) {
        // Modes 6..12 select classes 0..6 and mode 13 selects ability 14. Mode 8, for example,
        // shifts 0x008 left by 2 and gives 0x020, the bit of class 2.
        const uint32_t test = mode == kTargetModeLast ? kFilterAbility14 : kFilterClass0 << (mode - 6);
        targets = battle_mask_filter(g | test, both);
        // Bystanders pass the alive or down test but fail the class or ability test. Other modes
        // leave this mask at 0.
        watch = battle_mask_filter(g, both) & ~targets;
    }
    if (bystanders != nullptr) *bystanders = watch;
    return targets;
}

}  // namespace

// Statuses 0 and 4 shrink to one bit here: a level of 1 and a level of 15 look the same.
uint8_t battle_monster_status_bits(const BattleMonster& m) {
    uint8_t bits = 0;
    if (SaTimer0::get(m.sa)) bits |= 1u << 0;
    if (SaS1::get(m.sa)) bits |= 1u << 1;
    if (SaS2::get(m.sa)) bits |= 1u << 2;
    if (SaS3::get(m.sa)) bits |= 1u << 3;
    if (SbTimer4::get(m.sb)) bits |= 1u << 4;
    if (SbS5::get(m.sb)) bits |= 1u << 5;
    if (SbS6::get(m.sb)) bits |= 1u << 6;
    if (SbS7::get(m.sb)) bits |= 1u << 7;
    return bits;
}

// The status is also the shift count, so it must not be negative.
int32_t battle_monster_status_level(const BattleMonster& m, int32_t status) {
    if (status == kStatusRegen) return static_cast<int32_t>(SaTimer0::get(m.sa));
    if (status == kStatusPoison) return static_cast<int32_t>(SbTimer4::get(m.sb));
    return (battle_monster_status_bits(m) >> status) & 1;
}

// Touches only the status field. The turn count in timer[status] stays, and battle_status_tick
// resets it itself before calling here.
void battle_monster_clear_status(BattleMonster& m, int32_t status) {
    switch (status) {
        case 0: SaTimer0::set(m.sa, 0); break;
        case 1: SaS1::set(m.sa, 0); break;
        case 2: SaS2::set(m.sa, 0); break;
        case 3: SaS3::set(m.sa, 0); break;
        case 4: SbTimer4::set(m.sb, 0); break;
        case 5: SbS5::set(m.sb, 0); break;
        case 6: SbS6::set(m.sb, 0); break;
        case 7: SbS7::set(m.sb, 0); break;
        default: break;
    }
}

const SkillDef* battle_card_def(const BattleMonster& m, int32_t card) {
    if (m.unit_mon == nullptr || card < 0 || card > 2) return nullptr;
    const uint8_t id = m.unit_mon->stats.card[card].skill;
    return id == kNoSkill ? nullptr : skill_def_get(id);
}

bool battle_monster_present(int32_t side, int32_t slot) {
    const BattleMonster* m = battle_monster(side, slot);
    return m != nullptr && m->unit_mon != nullptr && m->unit_mon->def != nullptr;
}

bool battle_pair_present(int32_t a, int32_t b, int32_t c, int32_t d) {
    return battle_monster_present(a, b) && battle_monster_present(c, d);
}

// Unlike battle_monster_status_bits, this reports nothing for a fallen monster, even if its record
// still holds statuses.
uint8_t battle_status_summary(int32_t side, int32_t slot) {
    const BattleMonster* m = filled(side, slot);
    if (m == nullptr || m->unit_mon->stats.hp_now == 0) return 0;
    return battle_monster_status_bits(*m);
}

// Tests HP and energy only. Sleep is left out, so battle_next_actor has to check it separately.
int battle_monster_can_act(int32_t side, int32_t slot) {
    const BattleMonster* m = filled(side, slot);
    return m != nullptr && m->unit_mon->stats.hp_now > 0 && m->energy != 0 ? 1 : 0;
}

int battle_slot_filled(int32_t side, int32_t slot) { return filled(side, slot) != nullptr ? 1 : 0; }

// An empty slot answers 0 as well, so a 0 here does not prove that a monster is standing.
int battle_monster_down(int32_t side, int32_t slot) {
    const BattleMonster* m = filled(side, slot);
    return m != nullptr && m->unit_mon->stats.hp_now == 0 ? 1 : 0;
}

int battle_monster_class_is(int32_t side, int32_t slot, int32_t class_id) {
    const BattleMonster* m = filled(side, slot);
    if (m == nullptr || m->unit_mon->def == nullptr) return 0;
    return static_cast<int32_t>(ClassId::get(m->unit_mon->def->class_growth)) == class_id ? 1 : 0;
}

int battle_monster_has_ability14(int32_t side, int32_t slot) {
    const BattleMonster* m = filled(side, slot);
    if (m == nullptr || m->unit_mon->def == nullptr) return 0;
    for (const MonsterAbility& a : m->unit_mon->def->ability) {
        if (ability_reached(a, m->unit_mon->stats.level) && a.kind == kAbilityKind14) return 1;
    }
    return 0;
}

// The tests are joined by AND: 0x009 asks for a living monster of class 0, and two class bits
// together match nothing, as a monster has one class. kFilterNotActor is not looked at here.
int battle_monster_matches(uint32_t tests, int32_t side, int32_t slot) {
    if ((tests & kFilterAlive) && !battle_monster_alive(side, slot)) return 0;
    if ((tests & kFilterDown) && !battle_monster_down(side, slot)) return 0;
    for (int32_t class_id = 0; class_id < kClassFilters; ++class_id) {
        if ((tests & (kFilterClass0 << class_id)) && !battle_monster_class_is(side, slot, class_id)) return 0;
    }
    if ((tests & kFilterAbility14) && !battle_monster_has_ability14(side, slot)) return 0;
    return 1;
}

MonsterMask battle_mask_filter(uint32_t filter, MonsterMask mask) {
    MonsterMask out = 0;
    int32_t side = 0;
    int32_t slot = 0;
    while (battle_mask_pop(&mask, &side, &slot)) {
        if (battle_monster_matches(filter, side, slot)) out |= battle_mask_bit(side, slot);
    }
    return out;
}

int battle_mask_average_point(MonsterMask mask, Vec* out) {
    if (out == nullptr) return 0;
    Vec sum = {0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    int32_t side = 0;
    int32_t slot = 0;
    while (battle_mask_pop(&mask, &side, &slot)) {
        Vec centre;
        // A slot without a bound centre is left out of both the sum and the count, so it cannot
        // pull the average toward the origin. Centres at x 2 and 6 give 8 * 1/2 = 4 even if a
        // third slot was skipped.
        if (!model_get_bound_center(battle_unit_model(side, slot), &centre)) continue;
        vec_add(&sum, &centre, &sum);
        ++count;
    }
    if (count == 0) {
        *out = {0.0f, 0.0f, 0.0f};
        return 0;
    }
    vec_scale(&sum, out, 1.0f / static_cast<float>(count));
    return 1;
}

// Adds the user's and partners' conditions to battle_special_target_set, which looks at targets
// alone. A result of 0 can therefore mean either not ready or nobody to aim at.
MonsterMask battle_special_ready(int32_t side, int32_t slot, MonsterMask* bystanders) {
    if (bystanders != nullptr) *bystanders = 0;
    const BattleMonster* m = filled(side, slot);
    if (m == nullptr || m->unit_mon->stats.hp_now == 0 || !SbActive::get(m->sb) || SbS6::get(m->sb) ||
        m->energy < kSpecialCost) {
        return 0;
    }
    if (!special_partner_ready(side, StanceLinkA::get(m->stance_bits)) ||
        !special_partner_ready(side, StanceLinkB::get(m->stance_bits))) {
        return 0;
    }
    return battle_special_target_set(side, slot, bystanders);
}

MonsterMask battle_special_target_set(int32_t side, int32_t slot, MonsterMask* bystanders) {
    if (bystanders != nullptr) *bystanders = 0;
    const BattleMonster* m = filled(side, slot);
    if (m == nullptr || m->unit_mon->def == nullptr) return 0;
    const MonsterSpecial& special = m->unit_mon->def->special;
    // A reviving special looks for fallen monsters, and other kinds look for living ones.
    const uint32_t g = special.target_kind == kSpecialKindRevive ? kFilterDown : kFilterAlive;
    return mode_targets(side, special.target_mode, g, battle_side_mask(side), bystanders);
}

MonsterMask battle_card_targets(int32_t side, int32_t slot, int32_t skill_id, MonsterMask* bystanders) {
    if (bystanders != nullptr) *bystanders = 0;
    const SkillDef* card = skill_id >= 0 ? skill_def_get(skill_id) : nullptr;
    if (card == nullptr || !card_category_usable(static_cast<int32_t>(CardCategory::get(card->category_target)))) {
        return 0;
    }
    const int32_t mode = static_cast<int32_t>(CardTargetMode::get(card->category_target));
    // The mode field reaches 15, but mode_targets knows modes only up to 13.
    if (mode > kTargetModeLast) return 0;
    const uint32_t g = card->effect == kCardEffectRevive ? kFilterDown : kFilterAlive;
    MonsterMask own = battle_side_mask(side);
    // A fusion card fuses the user with others: it never offers the user itself.
    if (card->effect == kCardEffectFusion && mode <= 1) own &= ~battle_mask_bit(side, slot);
    return mode_targets(side, mode, g, own, bystanders);
}

// Bit i stands for card i. The two masks are independent: a card that finds only bystanders sets
// its bit in with_bystanders but not in the result. Energy is not tested for cards.
uint32_t battle_cards_usable(int32_t side, int32_t slot, uint32_t* with_bystanders) {
    if (with_bystanders != nullptr) *with_bystanders = 0;
    const BattleMonster* m = filled(side, slot);
    if (m == nullptr || m->unit_mon->stats.hp_now == 0 || SbS6::get(m->sb)) return 0;
    uint32_t usable = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const CardSlot& card = m->unit_mon->stats.card[i];
        if (card.uses == 0 || card.skill == kNoSkill) continue;
        MonsterMask watch = 0;
        if (battle_card_targets(side, slot, card.skill, &watch) != 0) usable |= 1u << i;
        if (watch != 0 && with_bystanders != nullptr) *with_bystanders |= 1u << i;
    }
    return usable;
}

void battle_turn_toward(int32_t side, int32_t slot, float t) {
    const int32_t row = battle_unit_model(side, slot);
    if (row < 0 || card_position_fixed(model_slot_get_card_pos(row))) return;
    // The sine makes the turn fast at first and gentle at the end: t = 0.5 gives 8192, or 45
    // degrees, so s is already about 0.71.
    const float s = sin16(static_cast<int32_t>(t * kQuarterTurn));
    const Vec& dir = battle_state().attack_dir;
    const float rest_z = side == 0 ? -1.0f : 1.0f;
    // Blends from the rest facing, -z for side 0 and +z for side 1, to attack_dir. At s = 0 only
    // rest_z is left, at s = 1 only attack_dir.
    const Vec d = {s * dir.x, s * dir.y, s * dir.z + (1.0f - s) * rest_z};
    Vec rotation;
    vec_to_euler(&d, &rotation);
    model_set_rot(row, &rotation);
}
