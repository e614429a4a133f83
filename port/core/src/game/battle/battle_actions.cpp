/*
 * Runs the acting monster's turn as a state machine on the battle state's phase byte, from the
 * command menu to the hand-over to an action's own phases. battle_action_step gathers the pad
 * input into one ActionCall and runs steps until one answers stop; go_on runs the next phase in
 * the same call. Menu phases note what was chosen, target_mode either fills target_mask at once or
 * sends the player through the target phases, and confirm_phase and cancel_phase say where those
 * lead. The fields cmd_side, mon and pick are shared scratch space whose meaning changes with the
 * phase, so a phase has to set them before moving on.
 */
#include "port/core/src/game/battle/battle_actions.h"

#include "platform/input/pad_status.h"
#include "port/core/src/game/battle/battle_ai.h"
#include "port/core/src/game/battle/battle_arena.h"
#include "port/core/src/game/battle/battle_cheats.h"
#include "port/core/src/game/battle/battle_damage.h"
#include "port/core/src/game/battle/battle_menus.h"
#include "port/core/src/game/battle/battle_outcome.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/battle/battle_turns.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

using CardTargetMode = BitField<4, 4>;  // SkillDef::category_target

constexpr uint32_t kAllButtons = 0xFFFFFFFFu;
constexpr uint16_t kSoundPageTurn = 0x9004;
constexpr int32_t kStickY = 1;
// A stick reading of 72 gives a zoom of -4.0, and one of -36 gives 2.0.
constexpr float kStickZoomPerUnit = 4.0f / -72.0f;
constexpr int32_t kFirstPhase = kPhaseMenuEnter;
constexpr int32_t kLastPhase = kPhaseInfoDetail;
constexpr int32_t kSpecialKindNone = 8;  // counts as kind 0
// This filter travels through b.pick, which is a byte, so its bits have to lie in the low eight.
constexpr uint32_t kFilterFusionPartner = kFilterAlive | kFilterNotActor;
constexpr int32_t kDefendCost = 1;
constexpr int32_t kDefendPoints = 300;
constexpr int32_t kWaitPoints = -50;
constexpr int32_t kEscapeBase = 50;
constexpr int32_t kEscapePerEnergy = 20;
constexpr uint8_t kEscapeDelay = 29;
constexpr int32_t kInfoBoxX = 29;
constexpr int32_t kInfoBoxStep = 87;
constexpr int32_t kInfoBoxY = 346;
constexpr int32_t kInfoBoxSize = 80;
// The guard against a table of phases that would hand on without end.
constexpr int32_t kMaxStepsPerCall = 16;

constexpr uint32_t kLeftKeys = kPadButtonLeft | kPadStickLeft;
constexpr uint32_t kRightKeys = kPadButtonRight | kPadStickRight;
constexpr uint32_t kUpKeys = kPadButtonUp | kPadStickUp;
constexpr uint32_t kDownKeys = kPadButtonDown | kPadStickDown;

// The information screen's column of each slot, and back.
constexpr uint32_t kSlotColumn[3] = {1, 0, 2};

BattleState& st() { return battle_state(); }
// Changes only the phase: a phase that counts down needs phase_timer set by whoever sends the turn
// there.
void go(int32_t phase) { st().phase = static_cast<uint8_t>(phase); }

// The menu's item taken by this frame's buttons: -1 none; a disabled item is refused here.
int32_t menu_read(int32_t menu, uint32_t pressed, bool* refused) {
    *refused = false;
    // A refused item still returns its index, so callers have to test the refused flag before they
    // act on the result.
    const int32_t item = battle_menu_pressed(menu, pressed);
    if (item >= 0 && !battle_menu_item_enabled(menu, item)) {
        snd_play(kSoundError);
        *refused = true;
    }
    return item;
}

// The d-pad steps the battle camera, the stick's Y zooms it.
void camera_controls(const ActionCall& call, int32_t phase) {
    if (game_get_overlay_level() != 0) return;
    int32_t dx = 0;
    int32_t dy = 0;
    // With opposite directions held, the later test wins: right over left, up over down. The two
    // axes can step together.
    if (call.repeat & kPadButtonLeft) dx = 1;
    if (call.repeat & kPadButtonRight) dx = -1;
    if (call.repeat & kPadButtonDown) dy = -1;
    if (call.repeat & kPadButtonUp) dy = 1;
    if (dx != 0 || dy != 0) {
        battle_camera_step(0, dx, dy);
        // The phase handed in aims the camera again before the menu returns: kPhaseMenuBack at
        // b.acting, kPhaseCardsBack at b.menu_actor.
        go(phase);
        snd_play(kSoundCursor);
        return;
    }
    const int32_t s = pad_get_stick(call.port, kStickY);
    if (s != 0) {
        battle_stick_zoom(static_cast<float>(s) * kStickZoomPerUnit);
        battle_camera_aim(0, 0, 0);
    }
}

// Where an action's targets come from, by its target mode (f the filter).
void target_mode(const ActionCall& call, int32_t mode, uint32_t f, uint32_t pick, int32_t chosen, int32_t cancel) {
    BattleState& b = st();
    const MonsterMask own = battle_side_mask(call.side);
    const MonsterMask both = battle_side_mask(0) | battle_side_mask(1);
    // Modes 0 and 3 let the player pick one monster, on the own or the other side. Only here are
    // pick and cancel used; the remaining modes settle the mask at once and go straight to chosen.
    if (mode == 0 || mode == 3) {
        b.pick = static_cast<uint8_t>(pick);
        b.confirm_phase = static_cast<uint8_t>(chosen);
        b.cancel_phase = static_cast<uint8_t>(cancel);
        go(mode == 0 ? kPhaseTargetOwn : kPhaseTargetOther);
        return;
    }
    // The mode comes from monster or card data, so a value past the last known one returns to the
    // menu instead of starting an action.
    if (mode > kTargetModeLast) {
        go(kPhaseMenuBack);
        return;
    }
    if (mode == 1) {
        b.target_mask = battle_mask_filter(f, own);
    } else if (mode == 2) {
        b.target_mask = b.menu_actor;
    } else if (mode == 4) {
        b.target_mask = battle_mask_filter(f, battle_side_mask(1 - call.side));
    } else if (mode == 5) {
        b.target_mask = battle_mask_filter(f, both);
    } else {
        // Mode 6 tests kFilterClass0 itself and each later one the next bit up, so the class
        // filter bits have to stay consecutive and in mode order. The last mode tests an ability
        // instead.
        const uint32_t test = mode == kTargetModeLast ? kFilterAbility14 : kFilterClass0 << (mode - 6);
        b.bystander_mask = battle_mask_filter(f, both);
        b.target_mask = battle_mask_filter(f | test, both);
        // Leaves as bystanders those that pass f but not the extra test. If f alone passes 0x0303
        // and the narrower filter 0x0101, the bystanders are 0x0202. battle_step_aim frames them
        // along with the targets.
        b.bystander_mask &= ~b.target_mask;
    }
    go(chosen);
}

// Handles the command menu for one frame. Computer turns leave at once for the delay phase; a
// player's turn reads the menu, and only when no item was taken do the pad's directions and stick
// go to the camera.
StepEnd step_command(const ActionCall& call) {
    BattleState& b = st();
    if (call.cpu) {
        // With the timer at zero the delay phase passes at its first wait and moves on to the
        // computer's choice in that same call.
        b.phase_timer = 0;
        go(kPhaseCpuDelay);
        return StepEnd::stop;
    }
    battle_menu_build(nullptr, call.side, call.slot, kMenuCommand, 0, 0);
    // A nonzero answer from the hook ends the player's choosing: the turn waits if Wait is
    // enabled, otherwise the computer chooses for this side, since kPhaseCpuChoose does not ask
    // who controls it.
    if (b.battle_turn_time_hook != nullptr && b.battle_turn_time_hook(call.side) != 0) {
        if (battle_menu_item_enabled(kMenuCommand, kItemWait)) {
            go(kPhaseWait);
            snd_play(kSoundChoose);
        } else {
            b.phase_timer = 0;
            go(kPhaseCpuDelay);
        }
        return StepEnd::stop;
    }
    bool refused = false;
    const int32_t item = menu_read(kMenuCommand, call.pressed, &refused);
    if (refused) return StepEnd::stop;
    if (item >= 0) {
        // The items in menu order: attack, special, cards, information, escape, defend, wait.
        constexpr int32_t kItemPhase[kBattleMenuItems] = {kPhaseChoseAttack, kPhaseChoseSpecial, kPhaseCards,
                                                          kPhaseChoseInfo,   kPhaseChoseEscape,  kPhaseDefend,
                                                          kPhaseWait};
        // The item indexes the table directly, so a new command item needs its phase at the same
        // position; a missing entry would be zero.
        go(kItemPhase[item]);
        snd_play(kSoundChoose);
        return StepEnd::stop;
    }
    camera_controls(call, kPhaseMenuBack);
    return StepEnd::stop;
}

// Needs the monster's unit_mon and def, which battle_action_step has checked before any step runs.
StepEnd step_special(const ActionCall& call) {
    BattleState& b = st();
    const MonsterSpecial& special = battle_monster(call.side, call.slot)->unit_mon->def->special;
    const int32_t kind = special.target_kind == kSpecialKindNone ? 0 : special.target_kind;
    b.cmd_side = 0;
    b.mon = 0;
    // The banner number tells the kinds of action apart: 0 attack, 1 special, 2 card, 3 escape.
    b.banner = 1;
    b.bystander_mask = 0;
    const uint32_t f = kind == kSpecialKindRevive ? kFilterDown : kFilterAlive;
    // The kind is added to the first special phase, so the special phases have to follow the order
    // of the kinds. A revive looks for fallen monsters, the other kinds for living ones.
    target_mode(call, special.target_mode, f, f, kPhaseSpecialFirst + kind, kPhaseMenuBack);
    return StepEnd::stop;
}

StepEnd step_cards(const ActionCall& call) {
    BattleState& b = st();
    b.cmd_side = 0;
    b.mon = 0;
    b.banner = 2;
    battle_menu_build(nullptr, call.side, call.slot, kMenuCards, 0, 0);
    bool refused = false;
    const int32_t item = menu_read(kMenuCards, call.pressed, &refused);
    if (refused) return StepEnd::stop;
    // Items below kBattleCardLabels are cards, and the item becomes the card index in b.skill; an
    // item past them goes back to the command menu.
    if (item >= 0 && item < kBattleCardLabels) {
        b.skill = item;
        go(kPhaseChoseCard);
        snd_play(kSoundChoose);
    } else if (item >= 0) {
        go(kPhaseCommand);
        snd_play(kSoundBack);
    } else {
        camera_controls(call, kPhaseCardsBack);
    }
    return StepEnd::stop;
}

StepEnd step_card_chosen(const ActionCall& call) {
    BattleState& b = st();
    const SkillDef* card = battle_card_def(*battle_monster(call.side, call.slot), b.skill);
    if (card == nullptr) {
        go(kPhaseMenuBack);
        return StepEnd::stop;
    }
    b.bystander_mask = 0;
    // Zero is a valid fusion result, so -1 stands for none. Without a triple fusion the card goes
    // on below as an ordinary fusion with a chosen partner.
    const int32_t fused = card->effect == kCardEffectFusion ? battle_fusion3_result(call.side) : -1;
    if (fused >= 0) {
        // Each side owns eight bits of a mask, so side 1 gives 0xFF00. The whole side takes part,
        // so no target is asked for.
        b.target_mask = b.cmd_side = 0xFFu << (call.side * 8);
        b.mon = static_cast<uint32_t>(fused);
        b.pick = 0;
        go(kPhaseFusionAll);
        return StepEnd::stop;
    }
    const int32_t kind = card->effect;
    const uint32_t f = kind == kCardEffectRevive ? kFilterDown : kFilterAlive;
    const int32_t mode = static_cast<int32_t>(CardTargetMode::get(card->category_target));
    // Only the pick of a single own monster drops the actor, as it cannot be its own fusion
    // partner; modes that fill the mask themselves use f.
    const uint32_t pick = mode == 0 && kind == kCardEffectFusion ? kFilterFusionPartner : f;
    target_mode(call, mode, f, pick, kPhaseCardFirst + kind, kPhaseCardsBack);
    return StepEnd::stop;
}

// Works out who can be picked, stores them in cmd_side for step_target_pick and aims the camera at
// them. A camera step during picking returns here, so the candidates and the aim are worked out
// afresh.
StepEnd step_target_entry(const ActionCall& call) {
    BattleState& b = st();
    const bool own = b.phase == kPhaseTargetOwn;
    const int32_t side = own ? call.side : 1 - call.side;
    MonsterMask candidates = battle_mask_filter(b.pick, battle_side_mask(side));
    if (b.pick & kFilterNotActor) candidates &= ~battle_mask_bit(call.side, call.slot);
    b.cmd_side = candidates;
    battle_camera_aim(own ? 1 : 2, candidates, 1);
    go(own ? kPhaseTargetOwnPick : kPhaseTargetOtherPick);
    // Picking starts in the same call. The press that took the menu item is not read again as a
    // target, because the menu phases in between stop for the frame.
    return StepEnd::go_on;
}

// Waits for B or a slot button. B is tested first, so it wins when pressed together with a slot
// button.
StepEnd step_target_pick(const ActionCall& call) {
    BattleState& b = st();
    const bool own = b.phase == kPhaseTargetOwnPick;
    if (call.pressed & kPadButtonB) {
        go(b.cancel_phase);
        snd_play(kSoundBack);
        return StepEnd::stop;
    }
    if (game_get_overlay_level() == 0 && (call.repeat & (kPadButtonLeft | kPadButtonRight))) {
        battle_camera_step(own ? 1 : 2, (call.repeat & kPadButtonLeft) ? 1 : -1, 0);
        go(own ? kPhaseTargetOwn : kPhaseTargetOther);
        snd_play(kSoundCursor);
        return StepEnd::stop;
    }
    // Indexed by slot: A picks slot 0, Y slot 1 and X slot 2. If several are pressed, the lowest
    // slot is the one answered, even when it is not a candidate.
    constexpr uint16_t kSlotButtons[3] = {kPadButtonA, kPadButtonY, kPadButtonX};
    const int32_t side = own ? call.side : 1 - call.side;
    for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
        if (!(call.pressed & kSlotButtons[slot])) continue;
        if (b.cmd_side & battle_mask_bit(side, slot)) {
            b.target_mask = battle_mask_bit(side, slot);
            go(b.confirm_phase);
            snd_play(kSoundChoose);
        } else {
            snd_play(kSoundError);
        }
        break;
    }
    return StepEnd::stop;
}

// The information pages turn with L and R.
void info_page_turn(uint32_t repeat) {
    BattleState& b = st();
    if (!(repeat & (kPadTriggerL | kPadTriggerR))) return;
    // Adding 2 modulo 3 steps back without going below zero: page 0 becomes 2, and page 2 becomes
    // 1. L wins over R.
    b.pick = static_cast<uint8_t>((b.pick + ((repeat & kPadTriggerL) ? 2 : 1)) % 3);
    snd_play(kSoundPageTurn);
}

StepEnd step_info(const ActionCall& call) {
    BattleState& b = st();
    // Input is ignored while the cursor box still moves, so a choice cannot be made in mid-slide.
    if (cursor_box_is_moving(-1)) return StepEnd::stop;
    battle_menu_build(nullptr, call.side, call.slot, kMenuInfo, 0, 0);
    bool refused = false;
    const int32_t item = menu_read(kMenuInfo, call.pressed, &refused);
    if (refused) return StepEnd::stop;
    constexpr int32_t kView = 4;
    constexpr int32_t kSide = 5;
    if (item == kView) {
        go(kPhaseInfoDetail);
        b.item_panel_alpha = 0;
        snd_play(kSoundChoose);
    } else if (item == kSide) {
        // On the information screen cmd_side is a side number, 0 or 1, not a mask, and mon is the
        // column from 0 to 2.
        b.cmd_side = (b.cmd_side + 1) % 2;
        snd_play(kSoundChoose);
    } else if (item >= 0) {
        go(kPhaseCommand);
        // Sets again the flag that kPhaseChoseInfo cleared on the way in.
        b.flags |= kBattleFlagStatusShown;
        snd_play(kSoundBack);
    } else if (call.repeat & (kLeftKeys | kRightKeys)) {
        b.mon = (b.mon + ((call.repeat & kLeftKeys) ? 2 : 1)) % 3;
        snd_play(kSoundCursor);
    } else {
        info_page_turn(call.repeat);
    }
    return StepEnd::stop;
}

StepEnd step_info_detail(const ActionCall& call) {
    BattleState& b = st();
    if (cursor_box_is_moving(-1)) return StepEnd::stop;
    battle_menu_build(nullptr, call.side, call.slot, kMenuDetails, 0, 0);
    bool refused = false;
    const int32_t item = menu_read(kMenuDetails, call.pressed, &refused);
    if (refused) return StepEnd::stop;
    if (item >= 0) {
        // Returns to kPhaseInfo and not kPhaseChoseInfo, which would reset the side, column and
        // page being shown.
        go(kPhaseInfo);
        snd_play(kSoundBack);
    } else if (call.repeat & (kUpKeys | kDownKeys)) {
        b.info_row = static_cast<uint8_t>((b.info_row + ((call.repeat & kUpKeys) ? 2 : 1)) % 3);
        snd_play(kSoundCursor);
    } else {
        info_page_turn(call.repeat);
    }
    return StepEnd::stop;
}

StepEnd step_menu_phase(const ActionCall& call) {
    BattleState& b = st();
    BattleMonster* m = battle_monster(call.side, call.slot);
    switch (b.phase) {
        case kPhaseMenuEnter:
        case kPhaseMenuBack:
            // Aims at the acting monster in both cases; only the last argument differs, 0 on a
            // fresh turn and 1 on a return to the menu.
            battle_camera_aim(0, b.acting, b.phase == kPhaseMenuBack ? 1 : 0);
            go(kPhaseCommand);
            return StepEnd::stop;
        case kPhaseMenuShow: go(kPhaseCommand); return StepEnd::stop;
        case kPhaseCommand: return step_command(call);
        case kPhaseChoseAttack:
            b.cmd_side = 0;
            b.mon = 0;
            b.banner = 0;
            b.pick = kFilterAlive;
            b.confirm_phase = kPhaseBasicFirst;
            b.cancel_phase = kPhaseMenuBack;
            go(kPhaseTargetOther);
            return StepEnd::stop;
        case kPhaseChoseSpecial: return step_special(call);
        case kPhaseCards: return step_cards(call);
        case kPhaseChoseInfo: {
            // Slot 0 sits in the middle column, so its box starts at x = 29 + 87 * 1 = 116.
            const int32_t column = static_cast<int32_t>(kSlotColumn[call.slot]);
            b.cmd_side = static_cast<uint32_t>(call.side);
            b.mon = static_cast<uint32_t>(column);
            b.pick = 2;
            b.info_rect[0] = kInfoBoxX + kInfoBoxStep * column;
            b.info_rect[1] = kInfoBoxY;
            b.info_rect[2] = kInfoBoxSize;
            b.info_rect[3] = kInfoBoxSize;
            go(kPhaseInfo);
            b.flags &= static_cast<uint8_t>(~kBattleFlagStatusShown);
            return StepEnd::stop;
        }
        case kPhaseChoseEscape:
            // Here cmd_side carries a plain number for the escape phases: an energy of 3 gives 3 *
            // 20 + 50 = 110. It has to be worked out before the energy is set to zero below.
            b.cmd_side = static_cast<uint32_t>(m->energy * kEscapePerEnergy + kEscapeBase);
            b.mon = 0;
            b.banner = 3;
            battle_set_energy(m, 0);
            b.phase_timer = kEscapeDelay;
            go(kPhaseEscapeWait);
            return StepEnd::stop;
        case kPhaseDefend:
            battle_step_spend(call.side, call.slot, kDefendCost);
            battle_score_add(call.side, kDefendPoints);
            b.phase_timer = 0;
            go(kPhaseDefendEnd);
            return StepEnd::go_on;
        case kPhaseWait:
            battle_score_add(call.side, kWaitPoints);
            go(kPhaseWaitDelay);
            return StepEnd::go_on;
        case kPhaseCardsBack:
            battle_camera_aim(0, b.menu_actor, 1);
            go(kPhaseCards);
            return StepEnd::go_on;
        case kPhaseChoseCard: return step_card_chosen(call);
        case kPhaseCpuDelay:
            if (!battle_step_wait()) return StepEnd::stop;
            go(kPhaseCpuChoose);
            return StepEnd::go_on;
        case kPhaseCpuChoose: battle_cpu_choose(call.side, call.slot); return StepEnd::stop;
        case kPhaseActionDelay:
            // The order matters: while banner_alpha is zero or more, battle_step_wait is not
            // called, so the delay starts to count only after the banner has gone.
            if (b.banner_alpha >= 0 || !battle_step_wait()) return StepEnd::stop;
            go(b.confirm_phase);
            return StepEnd::stop;
        case kPhaseTargetOwn:
        case kPhaseTargetOther: return step_target_entry(call);
        case kPhaseTargetOwnPick:
        case kPhaseTargetOtherPick: return step_target_pick(call);
        case kPhaseInfo: return step_info(call);
        case kPhaseInfoDetail: return step_info_detail(call);
        default: return StepEnd::stop;
    }
}

}  // namespace

// Counts phase_timer down by one per call and answers true once it is zero. A timer of 29 gives
// false 29 times and true on the 30th call, so it should be called once a frame.
bool battle_step_wait() {
    BattleState& b = st();
    if (b.phase_timer == 0) return true;
    --b.phase_timer;
    return false;
}

// True once no effect module entry of any kind is still loading.
bool battle_step_load_wait() {
    return effect_module_find_entry(kEffectAny, kEffectAny, kEffectEntryLoading) == nullptr;
}

void battle_step_spend(int32_t side, int32_t slot, int32_t energy) {
    BattleMonster* m = battle_monster(side, slot);
    if (m != nullptr) battle_set_energy(m, m->energy - energy);
}

void battle_step_aim(const ActionCall& call) {
    const BattleState& b = st();
    // Computer turns leave the camera where it is; for a player it frames the actor, the targets
    // and the bystanders together.
    if (!call.cpu) battle_camera_aim(0, b.menu_actor | b.bystander_mask | b.target_mask, 1);
}

void battle_step_turn_end() {
    battle_turn_advance();
    // Set after the advance, so the next turn begins at kPhaseMenuEnter whatever phase the advance
    // left behind.
    go(kPhaseMenuEnter);
}

void battle_step_no_effect(MonsterMask mask) {
    int32_t side = 0;
    int32_t slot = 0;
    // The mask is a copy that the loop empties bit by bit, so the caller's own stays whole and an
    // empty mask starts no popup.
    while (battle_mask_pop(&mask, &side, &slot)) {
        battle_popup_start(kPopupNoEffect, battle_unit_model(side, slot), 0, 0, 10, 10, 10);
    }
}

void battle_step_reaction(const ActionCall& call, int32_t kind) {
    battle_popup_start(kind, battle_unit_model(call.side, call.slot), 0, 0, 10, 10, 10);
}

void battle_stick_zoom(float amount) {
    const BattleState& b = st();
    battle_camera_zoom(b.cam_pos, b.cam_sub, amount);
}

// Entry point for one frame of a monster's turn. Nothing but the phase and the other battle state
// fields carries over to the next call.
void battle_action_step(int32_t side, int32_t slot) {
    BattleState& b = st();
    ActionCall call{side, slot, battle_side_is_cpu(side) == 1, 0, 0, 0};
    call.port = b.battle_pad_port_hook != nullptr ? b.battle_pad_port_hook(side) : 0;
    call.pressed = pad_button(call.port, kPadKindPressed, kAllButtons);
    // The hook is asked again, so the repeat buttons, and later the stick, use the port it names
    // now; without a hook that is port 0.
    call.port = b.battle_pad_port_hook != nullptr ? b.battle_pad_port_hook(side) : 0;
    call.repeat = pad_button(call.port, kPadKindRepeat, kAllButtons);
    // For a computer side the hook can replace the whole input with a single B press, which
    // cancels a target pick.
    if (call.cpu && b.menu_back_hook != nullptr && b.menu_back_hook(side, b.phase) != 0) {
        call.repeat = 0;
        call.pressed = kPadButtonB;
    }
    const BattleMonster* m = battle_monster(side, slot);
    // The steps use the monster and its definition without testing them again, so this check has
    // to stay ahead of the loop.
    if (m == nullptr || m->unit_mon == nullptr || m->unit_mon->def == nullptr || b.phase < kFirstPhase ||
        b.phase > kLastPhase) {
        return;
    }
    for (int32_t n = 0; n < kMaxStepsPerCall; ++n) {
        // Menu phases lie in two ranges, below kPhaseBasicFirst and from kPhaseInfo on; what lies
        // between belongs to battle_chain_step. A new phase has to be placed in the range whose
        // handler knows it.
        const bool menus = b.phase < kPhaseBasicFirst || b.phase >= kPhaseInfo;
        const StepEnd end = menus ? step_menu_phase(call) : battle_chain_step(call);
        // The phase is tested again because a step may have moved it out of range. When the loop
        // runs out instead, the phase is kept and the next call carries on from it.
        if (end == StepEnd::stop || b.phase < kFirstPhase || b.phase > kLastPhase) return;
    }
}
