/*
 * Carries an action from its running effect module to its outcome. The central watcher looks up a
 * rule by kind; while the module in the battle state's effect_slot has a nonzero status it hands
 * out flinches and sound cues and answers 0. Once the status is zero it applies the rule's
 * outcome, popups and rewards, and answers 1. No progress is kept here, so a caller must stop
 * calling after a 1, or the outcome is applied again. Fusion and summoning have watchers of their
 * own, which act on a module result instead of waiting for the end.
 */
#include "port/core/src/game/battle/battle_watch.h"

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_damage.h"
#include "port/core/src/game/battle/battle_outcome.h"
#include "port/core/src/game/battle/battle_specials.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

using CueKind = BitField<0, 4>;
using CueArena = BitField<4, 2>;
using CueFrame = BitField<6, 10>;

constexpr uint32_t kCueEnd = 15;
constexpr int32_t kCueOfMonster = 0;
constexpr int32_t kCueOfCard = 1;
constexpr int32_t kCardGroup = 0;
constexpr int32_t kArenaWithOwnCues = 2;  // cues may ask for this arena's behaviour, or any other's

constexpr int32_t kAnimStand = 0;
constexpr int32_t kAnimAttack = 1;
constexpr int32_t kAnimFlinch = 2;
constexpr int32_t kFlinchBlendFrames = 10;
constexpr int32_t kFlinchEndBlendFrames = 16;
constexpr float kFlinchHoldFrom = 11.0f;
constexpr float kFlinchHoldAlways = 16.0f;
constexpr float kFlinchStepBack = 2.0f;
constexpr float kRecoverSpeed = 0.5f;

constexpr float kLungeShortOf = 40.0f;
constexpr float kHomeDepth = 40.0f;
constexpr float kHalfSizeMissing = 10.0f;  // half a missing monster's width or depth

constexpr int32_t kEvaderExp = 2;
constexpr int32_t kEvaderPoints = 500;

// Module results that drive the flinch in battle_apply_effect_hit; other values leave the model
// alone. The fusion and summon watchers take kHitLight as their signal to act.
enum EffectHit : int32_t { kHitLight = 1, kHitHeavy = 2, kHitHold = 3, kHitEnd = 4 };

// Which monsters flinch while the module runs, and who gets the outcome.
enum class On : uint8_t { none, first_hit, hits, targets };
// Who gets the no-effect popup afterwards. basic: the first target, if nothing was hit. evaders:
// the targets not hit, with a reward, and the bystanders, without one. bystanders: those alone.
enum class After : uint8_t { nothing, basic, evaders, bystanders };
enum class Cues : uint8_t { basic, special, card };

using Outcome = void (*)(int32_t a, int32_t b, int32_t c, int32_t d);

// One kind's behaviour. Flinches and outcome pick their monsters separately: a heal makes nobody
// flinch, yet its outcome goes to all targets. With waits set, the outcome is also held back until
// the acting monster's own animation is over.
struct WatchRule {
    int32_t kind;
    On reactions;
    bool waits;
    On outcome_on;
    Outcome outcome;
    After after;
    Cues cues;
};

// Drops the acting slot, which the revive call doesn't take, so that it fits the Outcome
// signature.
void revive_special(int32_t a, int32_t, int32_t c, int32_t d) { battle_revive_special(a, c, d); }

// Each kind has one row, so the order of rows doesn't matter. Outcomes are called with the acting
// side and slot, then the target's side and slot. A kind without a row makes battle_watch answer 0
// on every call, so its phase would never finish through it.
constexpr WatchRule kWatchRules[] = {
    {kWatchBasic, On::first_hit, true, On::first_hit, battle_damage_basic, After::basic, Cues::basic},
    {kWatchSpecial, On::hits, true, On::hits, battle_damage_special, After::evaders, Cues::special},
    {kWatchLinked, On::targets, true, On::targets, battle_damage_linked, After::nothing, Cues::special},
    {kWatchHeal, On::none, false, On::targets, battle_heal_special, After::bystanders, Cues::special},
    {kWatchStatus, On::none, false, On::hits, battle_status_special, After::evaders, Cues::special},
    {kWatchRevive, On::none, false, On::targets, revive_special, After::bystanders, Cues::special},
    {kWatchAttack, On::none, false, On::targets, battle_attack_special, After::bystanders, Cues::special},
    {kWatchInitiative, On::none, false, On::targets, battle_initiative_special, After::bystanders, Cues::special},
    {kWatchEnergy, On::none, false, On::targets, battle_energy_special, After::bystanders, Cues::special},
    {kWatchCardHeal, On::none, false, On::targets, battle_heal_card, After::bystanders, Cues::card},
    {kWatchCardRevive, On::none, false, On::targets, battle_revive_card, After::bystanders, Cues::card},
    {kWatchCardDamage, On::targets, false, On::targets, battle_damage_card, After::bystanders, Cues::card},
    {kWatchCardStatus, On::none, false, On::targets, battle_status_card, After::bystanders, Cues::card},
    {kWatchCardRaise, On::none, false, On::targets, battle_raise_card, After::bystanders, Cues::card},
    {kWatchCardLower, On::none, false, On::targets, battle_lower_card, After::bystanders, Cues::card},
};

// Reduces a mask to the monster that battle_mask_pop yields first; an empty mask stays 0. The pop
// eats the by-value parameter, so the caller's mask is untouched.
MonsterMask first_of(MonsterMask mask) {
    int32_t side = 0;
    int32_t slot = 0;
    return battle_mask_pop(&mask, &side, &slot) ? battle_mask_bit(side, slot) : 0;
}

MonsterMask chosen(On on, MonsterMask targets, MonsterMask hits) {
    switch (on) {
        case On::first_hit: return first_of(hits);
        case On::hits: return hits;
        case On::targets: return targets;
        default: return 0;
    }
}

void no_effect_popups(MonsterMask mask) {
    int32_t side = 0;
    int32_t slot = 0;
    while (battle_mask_pop(&mask, &side, &slot)) {
        battle_popup_start(kPopupNoEffect, battle_unit_model(side, slot), 0, 0, 10, 10, 10);
    }
}

// The experience goes to the monster and the points to its side, once per evader: two evaders on
// one side bring that side 1000 points.
void evader_rewards(MonsterMask mask) {
    int32_t side = 0;
    int32_t slot = 0;
    while (battle_mask_pop(&mask, &side, &slot)) {
        battle_exp_add(side, slot, kEvaderExp);
        battle_score_add(side, kEvaderPoints);
    }
}

void cues(Cues kind, int32_t side, int32_t slot) {
    if (kind == Cues::card) {
        // For a card action, the battle state's skill holds the index of the card.
        battle_cue_card(side, slot, battle_state().skill);
    } else {
        battle_cue_attack(kind == Cues::basic ? kCueBasic : kCueSpecial, side, slot);
    }
}

// The monster id that the side's slot shows (its model's card position); -1 none.
const MonsterDef* shown_def(int32_t side, int32_t slot) {
    return monster_def_get(model_slot_get_card_pos(battle_unit_model(side, slot)));
}

// Dividing by 20 takes a tenth and a half in one step: a stored size of 100 gives 5 units.
float half_size(const MonsterDef* def, uint16_t size) {
    return def != nullptr ? static_cast<float>(size) / 20.0f : kHalfSizeMissing;
}

}  // namespace

// Expects to be called once a frame while the phase lasts. Both masks are the caller's and stay
// the same between calls; the choice of who flinches and who gets the outcome is made anew from
// the rule.
int battle_watch(int32_t kind, int32_t side, int32_t slot, MonsterMask targets, MonsterMask hits) {
    const WatchRule* rule = nullptr;
    for (const WatchRule& r : kWatchRules) {
        if (r.kind == kind) rule = &r;
    }
    if (rule == nullptr) return 0;
    const BattleState& b = battle_state();
    int32_t ts = 0;
    int32_t tn = 0;
    // The lunge comes before the status test because the attack animation can outlast the module,
    // and the attacker must still be moved back. It uses the targets, not the hits, so a missed
    // attack lunges too.
    if (kind == kWatchBasic) {
        MonsterMask first = targets;
        if (battle_mask_pop(&first, &ts, &tn)) battle_lunge_timing(side, slot, ts, tn);
    }
    if (effect_module_slot_status(b.effect_slot) != 0) {
        MonsterMask react = chosen(rule->reactions, targets, hits);
        // Read once, so that all reacting monsters answer the same result on this frame.
        const int32_t result = effect_module_get_result(b.effect_slot);
        while (battle_mask_pop(&react, &ts, &tn)) battle_apply_effect_hit(ts, tn, result);
        cues(rule->cues, side, slot);
        return 0;
    }
    const int32_t row = battle_unit_model(side, slot);
    // A model that isn't loaded has no animation to wait for, so the outcome goes ahead and the
    // battle can't hang on it.
    if (rule->waits && model_is_loaded(row) && model_anim_current(row) > kAnimStand) return 0;
    MonsterMask on = chosen(rule->outcome_on, targets, hits);
    while (battle_mask_pop(&on, &ts, &tn)) rule->outcome(side, slot, ts, tn);
    switch (rule->after) {
        case After::basic:
            // A basic attack concerns one monster, so further targets in the mask get neither
            // popup nor reward.
            if (hits == 0) {
                no_effect_popups(first_of(targets));
                evader_rewards(first_of(targets));
            }
            break;
        case After::evaders:
            // With three targets and one hit, the other two get popup and reward. Bystanders are
            // added to the popups alone, since they evaded nothing.
            no_effect_popups((targets & ~hits) | b.bystander_mask);
            evader_rewards(targets & ~hits);
            break;
        case After::bystanders: no_effect_popups(b.bystander_mask); break;
        default: break;
    }
    return 1;
}

int battle_watch_basic(int32_t side, int32_t slot, MonsterMask targets, MonsterMask hits) {
    return battle_watch(kWatchBasic, side, slot, targets, hits);
}
int battle_watch_special_hits(int32_t side, int32_t slot, MonsterMask targets, MonsterMask hits) {
    return battle_watch(kWatchSpecial, side, slot, targets, hits);
}
// The wrappers without a hits parameter pass 0, which is harmless because their rules choose from
// the targets and the bystanders. A rule changed to use hits would need the parameter added.
int battle_watch_linked(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchLinked, side, slot, targets, 0);
}
int battle_watch_heal(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchHeal, side, slot, targets, 0);
}
int battle_watch_status(int32_t side, int32_t slot, MonsterMask targets, MonsterMask hits) {
    return battle_watch(kWatchStatus, side, slot, targets, hits);
}
int battle_watch_revive(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchRevive, side, slot, targets, 0);
}
int battle_watch_attack(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchAttack, side, slot, targets, 0);
}
int battle_watch_initiative(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchInitiative, side, slot, targets, 0);
}
int battle_watch_energy(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchEnergy, side, slot, targets, 0);
}
int battle_watch_card_heal(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchCardHeal, side, slot, targets, 0);
}
int battle_watch_card_revive(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchCardRevive, side, slot, targets, 0);
}
int battle_watch_card_damage(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchCardDamage, side, slot, targets, 0);
}
int battle_watch_card_status(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchCardStatus, side, slot, targets, 0);
}
int battle_watch_card_raise(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchCardRaise, side, slot, targets, 0);
}
int battle_watch_card_lower(int32_t side, int32_t slot, MonsterMask targets) {
    return battle_watch(kWatchCardLower, side, slot, targets, 0);
}

// Fuses as soon as the running module reports kHitLight. If the module has already ended, or none
// is running, it fuses at once, so the action still completes.
int battle_watch_fusion(int32_t side, int32_t slot, int32_t fusion_slot) {
    const int32_t effect_slot = battle_state().effect_slot;
    if (effect_module_slot_status(effect_slot) != 0) {
        battle_cue_card(side, slot, battle_state().skill);
        if (effect_module_get_result(effect_slot) != kHitLight) return 0;
        battle_fuse(side, fusion_slot);
        // The module holds on its last frame until the fused monster is loaded.
        effect_module_request_pause(effect_slot, 1);
        return 1;
    }
    battle_fuse(side, fusion_slot);
    return 1;
}

// Works like the fusion watcher, but leaves the module running without a pause request.
int battle_watch_summon(int32_t side, int32_t slot, int32_t slot0) {
    const int32_t effect_slot = battle_state().effect_slot;
    if (effect_module_slot_status(effect_slot) != 0) {
        battle_cue_card(side, slot, battle_state().skill);
        if (effect_module_get_result(effect_slot) != kHitLight) return 0;
    }
    battle_summon(side, slot0);
    return 1;
}

// Turns a module result into a flinch. Animation entry 0 is the current one and entry 1 the
// previous, below zero when there is none; that decides how the flinch starts and what it returns
// to.
void battle_apply_effect_hit(int32_t side, int32_t slot, int32_t result) {
    const int32_t row = battle_unit_model(side, slot);
    if (row < 0) return;
    const int32_t cur = model_anim_get(row, 0);
    const int32_t prev = model_anim_get(row, 1);
    if (result == kHitLight || result == kHitHeavy || result == kHitHold) {
        if (cur != kAnimFlinch) {
            if (prev < 0) {
                model_anim_set(row, kAnimFlinch);
            } else {
                model_anim_play(row, kAnimFlinch);
            }
        } else if (result != kHitHold) {
            model_anim_play(row, kAnimFlinch);
        } else {
            // A held hit keeps the flinch from finishing: now and then, and always late in it.
            const float f = model_anim_frame(row);
            // Applies while the animation runs forwards. From frame 11 the step back happens when
            // the random draw is 0, and from frame 16 without a draw: frame 16 goes back to 14. A
            // steady hold thus keeps the flinch short of its end.
            if (model_anim_get_dir(row) == 1 && f >= kFlinchHoldFrom && (f >= kFlinchHoldAlways || SBL_Randi(5) == 0)) {
                model_anim_seek(row, f - kFlinchStepBack);
            }
        }
    } else if (result == kHitEnd && cur == kAnimFlinch) {
        // The speed is zero while the return is set up and becomes 0.5 after it. With no previous
        // animation the model blends to standing over 16 frames, otherwise back to the previous
        // one over 10.
        model_anim_set_speed(row, 0.0f);
        if (prev < 0) {
            model_anim_blend(row, kAnimStand, kFlinchEndBlendFrames);
        } else {
            model_anim_blend_back(row, kFlinchBlendFrames);
        }
        model_anim_set_speed(row, kRecoverSpeed);
    }
}

// Answers 1 when the monster's cue list was searched, even if no cue was due. The sound group is
// side * 3 + slot + 1, so the six monsters use 1 to 6 (side 1, slot 2 gives 6) and group 0 stays
// free for cards.
int battle_cue_attack(int32_t kind, int32_t side, int32_t slot) {
    const BattleMonster* m = battle_monster(side, slot);
    if (m == nullptr || m->unit_mon == nullptr || !snd_group_ready(side * 3 + slot + 1)) return 0;
    const SndCue* list = snd_get_cues(kCueOfMonster, monster_donor(m->unit_mon->id));
    if (list == nullptr) return 0;
    const uint32_t calls = static_cast<uint32_t>(effect_module_get_calls(battle_state().effect_slot));
    const bool arena_like = port_arena_like(battle_state().arena) == kArenaWithOwnCues;
    for (int32_t i = 0; i < kSndCuesPerSlot && CueKind::get(list[i].word0) != kCueEnd; ++i) {
        const uint16_t w = list[i].word0;
        const uint32_t cond = CueArena::get(w);
        // The frame must match the module's call count exactly, so a cue plays on that one count
        // and is not made up for if the count is passed over.
        if (CueKind::get(w) != static_cast<uint32_t>(kind) || CueFrame::get(w) != calls) continue;
        // Condition 1 leaves the cue out in arenas that behave like arena 2, condition 2 leaves it
        // out elsewhere, and other values play in all arenas.
        if ((cond == 1 && arena_like) || (cond == 2 && !arena_like)) continue;
        snd_play_group_sound(side * 3 + slot + 1, list[i].sound);
    }
    return 1;
}

// Here card is an index from 0 to 2 into the monster's cards, and the list belongs to that card's
// skill. Kind and arena conditions are ignored, apart from the end mark.
int battle_cue_card(int32_t side, int32_t slot, int32_t card) {
    const BattleMonster* m = battle_monster(side, slot);
    if (m == nullptr || m->unit_mon == nullptr || card < 0 || card > 2 || !snd_group_ready(kCardGroup)) return 0;
    const SndCue* list = snd_get_cues(kCueOfCard, m->unit_mon->stats.card[card].skill);
    if (list == nullptr) return 0;
    const uint32_t calls = static_cast<uint32_t>(effect_module_get_calls(battle_state().effect_slot));
    for (int32_t i = 0; i < kSndCuesPerSlot && CueKind::get(list[i].word0) != kCueEnd; ++i) {
        if (CueFrame::get(list[i].word0) == calls) snd_play_group_sound(kCardGroup, list[i].sound);
    }
    return 1;
}

// Turns the attack animation's frame into a lunge amount, from two frame windows in the monster's
// definition: the first goes out, the second comes back.
void battle_lunge_timing(int32_t side, int32_t slot, int32_t target_side, int32_t target_slot) {
    const int32_t row = battle_unit_model(side, slot);
    const BattleMonster* m = battle_monster(side, slot);
    if (m == nullptr || m->unit_mon == nullptr || m->unit_mon->def == nullptr) return;
    if (!model_is_loaded(row) || model_anim_current(row) != kAnimAttack) return;
    const uint16_t(&w)[2][2] = m->unit_mon->def->anim_win;
    // Empty or reversed windows mean no lunge; this also keeps the divisions below from dividing
    // by zero.
    if (w[0][0] >= w[0][1] || w[1][0] >= w[1][1]) return;
    const float f = model_anim_frame(row);
    float x = 0.0f;
    // With windows 10 to 20 and 30 to 40, frame 15 gives 0.5 going out and frame 35 gives 0.5
    // coming back. Between and outside the windows the model's position is left as it is, so it
    // stays at the target from frame 20 to 30.
    if (f >= w[0][0] && f <= w[0][1]) {
        x = (f - w[0][0]) / static_cast<float>(w[0][1] - w[0][0]);
    } else if (f >= w[1][0] && f <= w[1][1]) {
        x = 1.0f - (f - w[1][0]) / static_cast<float>(w[1][1] - w[1][0]);
    } else {
        return;
    }
    battle_lunge_move(side, slot, target_side, target_slot, x);
}

// Places the attacker at share x of its way to the target: 0 is home, 1 the full reach. Everything
// is measured from home positions, not from where the model now stands, so repeated calls don't
// add up.
void battle_lunge_move(int32_t side, int32_t slot, int32_t target_side, int32_t target_slot, float x) {
    Vec back;
    vec_to_euler(&battle_state().attack_dir, &back);
    // Half a turn from the attack's direction makes the target's front point face the attacker,
    // whatever way its model is turned.
    back.y += kPi;
    Vec home;
    Vec a;
    Vec t;
    if (!battle_home_position(side, slot, &home) || !battle_front_point(side, slot, nullptr, &a) ||
        !battle_front_point(target_side, target_slot, &back, &t)) {
        return;
    }
    // Heights are dropped so that monsters of different sizes lunge along the ground.
    a.y = 0.0f;
    t.y = 0.0f;
    Vec d;
    vec_sub(&t, &a, &d);
    const float distance = vec_distance(&a, &t);
    vec_normalize(&d, &d);
    Vec v;
    // Front points 100 apart with x = 0.5 give (100 - 40) * 0.5 = 30 units from home.
    vec_scale(&d, &v, (distance - kLungeShortOf) * x);
    Vec pos;
    vec_add(&home, &v, &pos);
    model_set_pos(battle_unit_model(side, slot), &pos);
}

// Derives the spot from monster sizes alone. Slot 0 stands in the middle, slots 1 and 2 beside it,
// and side 1 is side 0 turned half round the origin. With size_z 200, size_x 120 and a slot 0 of
// size_x 100, slot 1 stands at x = 5 + 6 = 11, z = 10 + 40 = 50; on side 1 that is -11, -50.
int battle_home_position(int32_t side, int32_t slot, Vec* out) {
    if (out == nullptr || side < 0 || side > 1 || slot < 0 || slot > 2) return 0;
    const MonsterDef* s0 = shown_def(side, 0);
    const MonsterDef* own = shown_def(side, slot);
    const float depth =
        own != nullptr ? static_cast<float>(own->size_z) / 20.0f + kHomeDepth : kHomeDepth + kHalfSizeMissing;
    // The size is read before half_size can test the definition, so the null test is needed here
    // as well.
    const float lead = half_size(s0, s0 != nullptr ? s0->size_x : 0);
    const float width = half_size(own, own != nullptr ? own->size_x : 0);
    float x = 0.0f;
    if (slot == 1) x = lead + width;
    if (slot == 2) x = -lead - width;
    const float sign = side == 0 ? 1.0f : -1.0f;
    *out = {x * sign, 0.0f, depth * sign};
    return 1;
}

// Finds the middle of the monster's front: half its height up and half its depth forward, turned
// by the rotation and added to the home position. Answers 0 if the slot is out of range, or if the
// rotation or size can't be had.
int battle_front_point(int32_t side, int32_t slot, const Vec* rotation, Vec* out) {
    Vec home;
    if (out == nullptr || !battle_home_position(side, slot, &home)) return 0;
    const int32_t row = battle_unit_model(side, slot);
    Vec own_rotation;
    if (rotation == nullptr) {
        if (!model_get_rot(row, &own_rotation)) return 0;
        rotation = &own_rotation;
    }
    float size[3];
    if (!monster_def_get_size(model_slot_get_card_pos(row), size)) return 0;
    Mtx turn;
    mtx_euler_rotation(turn, rotation);
    const Vec offset = {0.0f, size[1] / 2.0f, size[2] / 2.0f};
    Vec turned;
    mtx_rotate_vec(turn, &offset, &turned);
    vec_add(&home, &turned, out);
    return 1;
}
