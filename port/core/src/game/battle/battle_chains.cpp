// The chains of phases that carry out a chosen action: each loads its effect
// module, starts it with the target and owner masks, hands every frame to its
// watcher and ends the turn. Main thread only.
#include <initializer_list>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_actions.h"
#include "port/core/src/game/battle/battle_ai.h"
#include "port/core/src/game/battle/battle_arena.h"
#include "port/core/src/game/battle/battle_damage.h"
#include "port/core/src/game/battle/battle_outcome.h"
#include "port/core/src/game/battle/battle_specials.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/battle/battle_turns.h"
#include "port/core/src/game/battle/battle_watch.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

using FxModule = BitField<0, 12>;  // the u16 of a MonsterDef's or SkillDef's effect
using FxArg = BitField<12, 4>;
using CardTargetMode = BitField<4, 4>;

constexpr int32_t kKindBasic = 0;
constexpr int32_t kKindSpecial = 1;
constexpr int32_t kPriorityBasic = 2;
constexpr int32_t kPrioritySpecial = 1;
constexpr int32_t kPriorityCard = 0;
constexpr int32_t kAnimAttack = 1;
constexpr int32_t kAnimSpecial = 3;
// The timer starts at 6 but a turn is complete after four frames at 0.25 each, so the last frames
// of the wait hold the final facing.
constexpr uint8_t kTurnFrames = 6;
constexpr float kTurnStep = 0.25f;

constexpr int32_t kBasicCost = 1;
constexpr int32_t kBasicExp = 4;
constexpr int32_t kBasicPoints = 100;
constexpr int32_t kSpecialCost = 2;
constexpr int32_t kSpecialExp = 6;
constexpr int32_t kSpecialPoints = 500;
constexpr int32_t kCardCost = 1;
constexpr int32_t kCardPoints = 150;
constexpr int32_t kAllOthersPoints = 100;  // target mode 4: the whole other side
constexpr int32_t kAllOthersMode = 4;
constexpr int32_t kSacrificeRaise = 5;

constexpr int32_t kSpecialChainFirst = 37;  // + 4 x the special's kind
constexpr int32_t kCardChainFirst = 78;     // + 4 x the card's effect
constexpr int32_t kChainLength = 4;
// These values name chains by their first phase and must agree with the formula above: 41 is 37 +
// 4 x 1 and 49 is 37 + 4 x 3.
constexpr int32_t kChainSpecialHits = 37;
constexpr int32_t kChainLinked = 41;
constexpr int32_t kChainStatus = 49;
// Card effect 4, as 78 + 4 x 4.
constexpr int32_t kChainCardRaise = 94;
// Eight chains of four phases take up 37 to 68.
constexpr int32_t kSpecialKinds = 8;
// Six chains of four phases take up 78 to 101, ending just before the fusion phases at 102.
constexpr int32_t kCardEffects = 6;  // the card effects with a chain of their own
constexpr int32_t kSummonFirstId = 161;
constexpr uint32_t kSummonEventBase = 90000000;  // + the summoning's number: its event script

BattleState& st() { return battle_state(); }
void go(int32_t phase) { st().phase = static_cast<uint8_t>(phase); }
// The pointer is dereferenced unchecked, so the call must name a slot that has a battle monster.
BattleMonster& actor(const ActionCall& c) { return *battle_monster(c.side, c.slot); }
int32_t actor_row(const ActionCall& c) { return battle_unit_model(c.side, c.slot); }

int32_t basic_module(const BattleMonster& m) { return MON_FX_B(m.unit_mon->id); }

uint16_t special_fx(const ActionCall& c) { return actor(c).unit_mon->def->fx; }
// The state's `skill` is the index of the chosen card among the actor's cards. The result can be
// null, which the functions using it test for.
const SkillDef* card_of(const ActionCall& c) { return battle_card_def(actor(c), st().skill); }

// Stops at zero, so a card with no uses left does not wrap round or go negative.
void use_card(const ActionCall& c) {
    CardSlot& card = actor(c).unit_mon->stats.card[st().skill];
    if (card.uses > 0) --card.uses;
}

// Paired with effect_ended: the flag stays clear from the moment a module is requested until its
// watcher reports the end.
void effect_starts() { st().flags &= static_cast<uint8_t>(~kBattleFlagStatusShown); }
void effect_ended() { st().flags |= kBattleFlagStatusShown; }

float turn_fraction() {
    // Counts up as the timer counts down: 6 gives 0, 5 gives 0.25 and 2 gives 1, after which the
    // result is held at 1.
    const float t = static_cast<float>(kTurnFrames - st().phase_timer) * kTurnStep;
    return t < 1.0f ? t : 1.0f;
}

// Splits the packed fx value into its module number and 4-bit argument. Loading needs the module
// number alone, so both loading and starting must take it from the same value.
int32_t start_effect(int32_t kind, uint16_t fx, MonsterMask targets, MonsterMask owner) {
    const int32_t slot =
        effect_module_start(kind, FxModule::get(fx), static_cast<int32_t>(FxArg::get(fx)), targets, owner);
    effect_module_set_delay(slot, 1);
    return slot;
}

// Runs phases 23 to 27: pay and load, turn towards the targets, start the effect and settle the
// hits, watch it, then turn back. The state holds everything that passes from one phase to the
// next, because each call handles just one of them.
StepEnd basic_attack(const ActionCall& c) {
    BattleState& b = st();
    switch (b.phase) {
        case 23: {
            Vec from;
            Vec to;
            battle_mask_average_point(b.menu_actor, &from);
            battle_mask_average_point(b.target_mask, &to);
            if (!c.cpu) battle_camera_aim(0, b.target_mask | b.menu_actor, 1);
            // Dropping the height keeps the attack direction level, even when the average points
            // of attacker and targets lie at different heights.
            from.y = 0.0f;
            to.y = 0.0f;
            Vec dir;
            vec_sub(&to, &from, &dir);
            vec_normalize(&dir, &b.attack_dir);
            battle_step_spend(c.side, c.slot, kBasicCost);
            battle_exp_add(c.side, c.slot, kBasicExp);
            battle_score_add(c.side, kBasicPoints);
            effect_module_load(kKindBasic, basic_module(actor(c)), kPriorityBasic, 0);
            b.phase_timer = kTurnFrames;
            go(24);
            effect_starts();
            return StepEnd::stop;
        }
        case 24:
            // The turn is updated before the waits are tested, so it keeps running while the
            // module loads. The phase moves on only when both the timer and the load are done.
            battle_turn_toward(c.side, c.slot, turn_fraction());
            if (!battle_step_wait() || !battle_step_load_wait()) return StepEnd::stop;
            go(25);
            return StepEnd::go_on;
        case 25: {
            model_anim_play(actor_row(c), kAnimAttack);
            const int32_t module = basic_module(actor(c));
            // The basic module number comes from a table by monster id and is not a packed fx
            // value, so the module is started directly with an argument of 0 rather than through
            // start_effect.
            b.effect_slot = effect_module_start(kKindBasic, module, 0, b.target_mask, b.menu_actor);
            effect_module_set_delay(b.effect_slot, 1);
            b.hit_mask = 0;
            MonsterMask targets = b.target_mask;
            int32_t ts = 0;
            int32_t tn = 0;
            // Popping empties the mask it works on, hence the copy; target_mask must stay whole
            // for the watcher. Which targets are hit is settled here, once, and phase 26 only
            // passes the result along.
            while (battle_mask_pop(&targets, &ts, &tn)) {
                if (battle_basic_attack_lands(c.side, c.slot, ts, tn)) b.hit_mask |= battle_mask_bit(ts, tn);
            }
            go(26);
            return StepEnd::stop;
        }
        case 26:
            if (battle_watch_basic(c.side, c.slot, b.target_mask, b.hit_mask)) {
                // The timer is set again because the turn back reads it: phase 27 uses one minus
                // the fraction, going from fully turned to 0.
                b.phase_timer = kTurnFrames;
                go(27);
                effect_ended();
            }
            return StepEnd::stop;
        default:  // 27
            battle_turn_toward(c.side, c.slot, 1.0f - turn_fraction());
            if (battle_step_wait()) battle_step_turn_end();
            return StepEnd::stop;
    }
}

// `who` may be a linked partner instead of the actor, but the score always goes to the side. One
// call is worth 500 points, or 600 in target mode 4.
void special_costs(const ActionCall& c, int32_t who, int32_t mode) {
    battle_step_spend(c.side, who, kSpecialCost);
    battle_exp_add(c.side, who, kSpecialExp);
    battle_score_add(c.side, kSpecialPoints);
    if (mode == kAllOthersMode) battle_score_add(c.side, kAllOthersPoints);
}

// Returns the partners alone, without the actor, and zero when neither link is set.
MonsterMask linked_partners(const ActionCall& c) {
    MonsterMask partners = 0;
    const uint8_t stance = actor(c).stance_bits;
    for (const uint32_t p : {StanceLinkA::get(stance), StanceLinkB::get(stance)}) {
        if (p != kBattleLinkNone) partners |= battle_mask_bit(c.side, static_cast<int32_t>(p));
    }
    return partners;
}

// Handles the first phase of every special: it aims, charges the costs, requests the module and
// jumps to the chain that belongs to the special's kind.
StepEnd special_start(const ActionCall& c) {
    BattleState& b = st();
    const int32_t kind = b.phase - kPhaseSpecialFirst;
    const int32_t mode = actor(c).unit_mon->def->special.target_mode;
    battle_step_aim(c);
    special_costs(c, c.slot, mode);
    if (b.phase == kPhaseLinked) {
        const uint8_t stance = actor(c).stance_bits;
        // Each linked partner pays the full cost as well and loses its place through
        // battle_turn_drop. With two partners the side scores 500 three times, 1500 in all, before
        // any bonus for mode 4.
        for (const uint32_t p : {StanceLinkA::get(stance), StanceLinkB::get(stance)}) {
            if (p == kBattleLinkNone) continue;
            special_costs(c, static_cast<int32_t>(p), mode);
            battle_turn_drop(c.side, static_cast<int32_t>(p));
        }
    }
    effect_module_load(kKindSpecial, FxModule::get(special_fx(c)), kPrioritySpecial, 0);
    effect_starts();
    b.phase_timer = 0;
    // Kind 3, for example, goes to 37 + 4 x 3 = 49, the status chain.
    go(kSpecialChainFirst + kChainLength * kind);
    return StepEnd::stop;
}

// `chain` is the first phase of a chain, not the current phase. Only chains 37 and 49 pass on
// hit_mask, and they are the same two that fill it in special_chain; the default case is the last
// chain, 65.
int special_watch(const ActionCall& c, int32_t chain) {
    const BattleState& b = st();
    switch (chain) {
        case 37: return battle_watch_special_hits(c.side, c.slot, b.target_mask, b.hit_mask);
        case 41: return battle_watch_linked(c.side, c.slot, b.target_mask);
        case 45: return battle_watch_heal(c.side, c.slot, b.target_mask);
        case 49: return battle_watch_status(c.side, c.slot, b.target_mask, b.hit_mask);
        case 53: return battle_watch_revive(c.side, c.slot, b.target_mask);
        case 57: return battle_watch_attack(c.side, c.slot, b.target_mask);
        case 61: return battle_watch_initiative(c.side, c.slot, b.target_mask);
        default: return battle_watch_energy(c.side, c.slot, b.target_mask);
    }
}

StepEnd special_chain(const ActionCall& c) {
    BattleState& b = st();
    // Integer division rounds the phase down to the start of its chain: phase 51 gives 14 / 4 * 4
    // = 12, so the chain is 49 and the step 2. This lets one function serve all eight kinds.
    const int32_t chain = kSpecialChainFirst + (b.phase - kSpecialChainFirst) / kChainLength * kChainLength;
    const int32_t step = b.phase - chain;
    if (step == 0) {
        if (!battle_step_wait() || !battle_step_load_wait()) return StepEnd::stop;
        go(chain + 1);
        return StepEnd::go_on;
    }
    if (step == 1) {
        model_anim_play(actor_row(c), kAnimSpecial);
        MonsterMask owner = b.menu_actor;
        // The linked special's module finds the attacker in the high half and its partners beside it.
        if (chain == kChainLinked) owner |= (b.menu_actor << 16) | linked_partners(c);
        b.effect_slot = start_effect(kKindSpecial, special_fx(c), b.target_mask, owner);
        // Only these two chains can miss a target. The others hand their watcher the full target
        // mask, so hit_mask is left as it was and must not be read for them.
        if (chain == kChainSpecialHits || chain == kChainStatus) {
            b.hit_mask = 0;
            MonsterMask targets = b.target_mask;
            int32_t ts = 0;
            int32_t tn = 0;
            while (battle_mask_pop(&targets, &ts, &tn)) {
                const int lands = chain == kChainSpecialHits ? battle_special_attack_lands(c.side, c.slot, ts, tn)
                                                             : battle_status_special_lands(c.side, c.slot, ts, tn);
                if (lands) b.hit_mask |= battle_mask_bit(ts, tn);
            }
        }
        go(chain + 2);
        // The phase already points at the watcher here; the hits chain alone returns stop, while
        // the others return go_on.
        return chain == kChainSpecialHits ? StepEnd::stop : StepEnd::go_on;
    }
    if (step == 2) {
        if (special_watch(c, chain)) {
            b.phase_timer = 0;
            go(chain + 3);
            effect_ended();
        }
        return StepEnd::stop;
    }
    if (battle_step_wait()) battle_step_turn_end();
    return StepEnd::stop;
}

// Charged before it is known whether the card has any effect, so a fusion without a result or a
// refused summoning still costs the step and a use of the card.
void card_costs(const ActionCall& c) {
    battle_step_spend(c.side, c.slot, kCardCost);
    use_card(c);
    battle_score_add(c.side, kCardPoints);
}

StepEnd card_start(const ActionCall& c) {
    BattleState& b = st();
    const SkillDef* card = card_of(c);
    // Without a card definition the turn ends before anything is charged or loaded.
    if (card == nullptr) {
        battle_step_turn_end();
        return StepEnd::stop;
    }
    const MonsterMask seen = b.menu_actor | b.bystander_mask | b.target_mask;
    switch (b.phase) {
        case kPhaseFusionPair: {
            // Side 0 maps to view 1 and side 1 to view 2, matching kViewOwnSide and
            // kViewOtherSide.
            battle_camera_aim(c.side + 1, seen, 1);
            card_costs(c);
            MonsterMask targets = b.target_mask;
            int32_t ts = 0;
            int32_t tn = 0;
            while (battle_mask_pop(&targets, &ts, &tn)) {
                // A negative result means that the pair does not fuse. The first target that does
                // fuse ends the search, and later ones are not tried.
                const int32_t fused = battle_fusion2_result(c.side, c.slot, ts, tn);
                if (fused < 0) continue;
                effect_module_load(kKindSpecial, FxModule::get(card->fx), kPriorityCard, 0);
                b.mon = static_cast<uint32_t>(fused);
                b.cmd_side = battle_mask_bit(ts, tn) | b.menu_actor;
                // The acting slot is recorded as the one whose turn restarts once the fusion has
                // played; phase 104 reads it back.
                b.pick = static_cast<uint8_t>(c.slot);
                b.phase_timer = 0;
                go(kPhaseFusionLoad);
                effect_starts();
                return StepEnd::stop;
            }
            // Reached only when no target fused. No module was loaded, so the phase skips straight
            // to the end of the fusion chain.
            battle_step_no_effect(seen);
            b.phase_timer = 0;
            go(kPhaseFusionEnd);
            return StepEnd::stop;
        }
        case kPhaseSummon:
            battle_step_aim(c);
            card_costs(c);
            if (SideMarshalAbility4::get(battle_side(c.side).flags)) {
                effect_module_load(kKindSpecial, FxModule::get(card->fx), kPriorityCard, 0);
                b.cmd_side = card->value;
                // Numbers the summoning by card and side: value 162 gives 1 for side 0 and 162 + 3
                // - 161 = 4 for side 1. Both the environment choice and the event script are
                // derived from this number.
                b.mon = static_cast<uint32_t>(card->value + c.side * 3 - kSummonFirstId);
                b.phase_timer = 0;
                go(kPhaseSummonLoad);
                effect_starts();
            } else {
                battle_step_no_effect(seen);
                b.phase_timer = 0;
                go(kPhaseSummonEnd);
            }
            return StepEnd::stop;
        // Unlike the pair fusion, this sets neither `mon`, `cmd_side` nor `pick`. Phase 104 still
        // reads `pick`, so it must hold the right slot on entry.
        case kPhaseFusionAll:
            battle_camera_aim(c.side + 1, seen, 1);
            card_costs(c);
            effect_module_load(kKindSpecial, FxModule::get(card->fx), kPriorityCard, 0);
            b.phase_timer = 0;
            go(kPhaseFusionLoad);
            effect_starts();
            return StepEnd::stop;
        default: {
            battle_step_aim(c);
            card_costs(c);
            if (static_cast<int32_t>(CardTargetMode::get(card->category_target)) == kAllOthersMode) {
                battle_score_add(c.side, kAllOthersPoints);
            }
            effect_module_load(kKindSpecial, FxModule::get(card->fx), kPriorityCard, 0);
            effect_starts();
            b.phase_timer = 0;
            // The third card phase, at offset 2, goes to 78 + 4 x 2 = 86, where card_watch selects
            // the damage watcher.
            go(kCardChainFirst + kChainLength * (b.phase - kPhaseCardFirst));
            return StepEnd::stop;
        }
    }
}

int card_watch(const ActionCall& c, int32_t chain) {
    const MonsterMask targets = st().target_mask;
    switch (chain) {
        case 78: return battle_watch_card_heal(c.side, c.slot, targets);
        case 82: return battle_watch_card_revive(c.side, c.slot, targets);
        case 86: return battle_watch_card_damage(c.side, c.slot, targets);
        case 90: return battle_watch_card_status(c.side, c.slot, targets);
        case 94: return battle_watch_card_raise(c.side, c.slot, targets);
        default: return battle_watch_card_lower(c.side, c.slot, targets);
    }
}

// Follows the same four steps as special_chain: wait for the load, start, watch, finish. No hits
// are settled here, so the card watchers get the target mask alone.
StepEnd card_chain(const ActionCall& c) {
    BattleState& b = st();
    const int32_t chain = kCardChainFirst + (b.phase - kCardChainFirst) / kChainLength * kChainLength;
    const int32_t step = b.phase - chain;
    const SkillDef* card = card_of(c);
    if (step == 0) {
        if (!battle_step_wait() || !battle_step_load_wait()) return StepEnd::stop;
        go(chain + 1);
        return StepEnd::go_on;
    }
    if (step == 1) {
        MonsterMask mask = b.target_mask;
        if (chain == kChainCardRaise && card != nullptr && card->sub_effect == kSacrificeRaise) {
            // Adds the other living monsters of the actor's own side: from slot 2 of three, these
            // are slots 0 and 1. Only the local copy is widened, so the module sees them but the
            // watcher still gets the original targets.
            for (const int32_t n : {(c.slot + 1) % kBattleSlots, (c.slot + 2) % kBattleSlots}) {
                if (battle_monster_alive(c.side, n)) mask |= battle_mask_bit(c.side, n);
            }
        }
        b.effect_slot = start_effect(kKindSpecial, card != nullptr ? card->fx : 0, mask, b.menu_actor);
        go(chain + 2);
        return StepEnd::go_on;
    }
    if (step == 2) {
        if (card_watch(c, chain)) {
            b.phase_timer = 0;
            go(chain + 3);
            effect_ended();
        }
        return StepEnd::stop;
    }
    if (battle_step_wait()) battle_step_turn_end();
    return StepEnd::stop;
}

uint16_t card_fx(const ActionCall& c) {
    const SkillDef* card = card_of(c);
    return card != nullptr ? card->fx : 0;
}

// A ready sound group is not enough; every pending disc read must have finished too.
bool loads_settled(int32_t group) { return snd_group_ready(group) && !dvd_any_pending(); }

// Covers fusion in phases 102 to 106 and summoning in 107 to 112. Both begin with the same load
// and start steps, so those cases are shared and advance with phase + 1 to stay in their own
// sequence.
StepEnd fusion_and_summon(const ActionCall& c) {
    BattleState& b = st();
    switch (b.phase) {
        case 102:
        case 107:
            if (!battle_step_wait() || !battle_step_load_wait()) return StepEnd::stop;
            go(b.phase + 1);
            return StepEnd::go_on;
        case 103:
        case 108:
            b.effect_slot = start_effect(kKindSpecial, card_fx(c), b.target_mask, b.menu_actor);
            go(b.phase + 1);
            return StepEnd::go_on;
        case 104:
            if (battle_watch_fusion(c.side, c.slot, b.pick)) {
                // From here on the turn belongs to the slot in `pick`, so menu_actor is changed
                // along with the restart.
                b.menu_actor = battle_mask_bit(c.side, b.pick);
                battle_turn_restart(c.side, b.pick);
                go(105);
            }
            return StepEnd::stop;
        case 105:
            // Sound groups are counted from 1, three to a side: side 0 with pick 0 is group 1, and
            // side 1 with pick 2 is group 6.
            if (!loads_settled(c.side * 3 + b.pick + 1)) return StepEnd::stop;
            effect_module_request_pause(b.effect_slot, 0);
            // The distances are refitted once loading has settled, because they depend on the
            // models' bounds. The aim has to come second to use them, and its empty mask cuts
            // straight to the view.
            battle_camera_reset();
            battle_camera_aim(0, 0, 0);
            b.phase_timer = 0;
            go(kPhaseFusionEnd);
            return StepEnd::stop;
        case 109:
            if (battle_watch_summon(c.side, c.slot, 0)) {
                // A summoning always continues from slot 0, which is also why the sound group
                // awaited in phase 110 is side * 3 + 1.
                b.menu_actor = battle_mask_bit(c.side, 0);
                battle_turn_restart(c.side, 0);
                go(110);
            }
            return StepEnd::stop;
        case 110:
            if (!loads_settled(c.side * 3 + 1)) return StepEnd::stop;
            // Dressing the arena can start a scene load of its own, so the next phase waits for
            // the disc again before the view is reset and the event script started.
            battle_set_summon_env();
            go(111);
            return StepEnd::stop;
        case 111:
            if (dvd_any_pending()) return StepEnd::stop;
            battle_reset_view();
            // Summoning number 4 starts event 90000004.
            evt_start_by_id(kSummonEventBase + b.mon);
            b.phase_timer = 0;
            go(kPhaseSummonEnd);
            return StepEnd::stop;
        default:  // 106, 112
            // The turn cannot end while the effect's slot still reports a status. Once it is 0,
            // effect_ended may run on several frames, which does no harm as it only sets a flag.
            if (effect_module_slot_status(b.effect_slot) != 0) return StepEnd::stop;
            effect_ended();
            if (battle_step_wait()) battle_step_turn_end();
            return StepEnd::stop;
    }
}

StepEnd escape_defend_wait(const ActionCall& c) {
    BattleState& b = st();
    switch (b.phase) {
        case kPhaseEscapeWait:
            if (!battle_step_wait()) return StepEnd::stop;
            go(114);
            return StepEnd::go_on;
        case 114:
            // `pick` is borrowed to carry the result of the roll to phase 116, where 1 means that
            // the side got away.
            b.pick = static_cast<uint8_t>(battle_escape_roll(c.side));
            go(115);
            return StepEnd::go_on;
        case 115: go(116); return StepEnd::go_on;
        case 116:
            if (b.pick == 1) {
                SideGaveUp::set(battle_side(c.side).flags, 1);
                battle_step_reaction(c, kPopupEscaped);
            } else {
                battle_step_reaction(c, kPopupNoEffect);
            }
            // Applies to every slot of the side, whether or not the escape worked.
            for (int32_t s = 0; s < kBattleSlots; ++s) battle_affinity_drift(c.side, s, 0, -1);
            battle_step_turn_end();
            return StepEnd::stop;
        case kPhaseDefendEnd:
            // The guard bit is set only when this phase is reached, before the turn ends.
            StanceGuard::set(actor(c).stance_bits, 1);
            battle_step_reaction(c, kPopupDefend);
            battle_step_turn_end();
            return StepEnd::stop;
        case kPhaseWaitDelay:
            if (!battle_step_wait()) return StepEnd::stop;
            go(kPhaseWaitEnd);
            return StepEnd::go_on;
        case kPhaseWaitEnd:
            battle_step_reaction(c, kPopupWait);
            battle_step_turn_end();
            return StepEnd::stop;
        default: return StepEnd::stop;
    }
}

}  // namespace

// Chooses a handler purely by phase range, so a phase added to a chain must fit the range tested
// here. A phase that no range claims goes to escape_defend_wait, which returns stop for those it
// does not know and leaves the phase unchanged.
StepEnd battle_chain_step(const ActionCall& call) {
    const int32_t phase = st().phase;
    if (phase >= kPhaseBasicFirst && phase < kPhaseSpecialFirst) return basic_attack(call);
    if (phase >= kPhaseSpecialFirst && phase < kPhaseSpecialFirst + kSpecialKinds) return special_start(call);
    if (phase >= kSpecialChainFirst && phase < kSpecialChainFirst + kChainLength * kSpecialKinds) {
        return special_chain(call);
    }
    if (phase >= kPhaseCardFirst && phase <= kPhaseFusionAll) return card_start(call);
    if (phase >= kCardChainFirst && phase < kCardChainFirst + kChainLength * kCardEffects) return card_chain(call);
    if (phase >= kPhaseFusionLoad && phase <= kPhaseSummonEnd) return fusion_and_summon(call);
    return escape_defend_wait(call);
}
