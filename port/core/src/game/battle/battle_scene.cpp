/*
 * Runs a battle from entry to exit on the one shared BattleState. battle_enter resets that state,
 * picks the arena and starts the loads; battle_update then advances it once a frame, and
 * battle_leave gives back the overlay level and screen capture that battle_enter saved. Each
 * update first steps what must keep moving, such as popups, camera moves, fades and shown scores.
 * A row of early returns follows, for loads, windows, the end states and running animations, and
 * only a frame that passes them all reaches battle_action_step.
 */
#include "port/core/src/game/battle/battle_scene.h"

#include <algorithm>
#include <iterator>

#include "port/core/src/game/battle/battle_actions.h"
#include "port/core/src/game/battle/battle_arena.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_outcome.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/battle/battle_popups.h"
#include "port/core/src/game/battle/battle_turns.h"
#include "port/core/src/game/battle/battle_view.h"
#include "port/core/src/game/battle/battle_windows.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/effect/effect_camera_moves.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

// Terrain kinds of the arenas 0..16; the rest fight on no terrain.
constexpr uint8_t kArenaTerrain[] = {0, 3, 5, 5, 2, 4, 6, 6, 6, 6, 7, 6, 6, 6, 7, 2, 1};
constexpr int32_t kStyleDefault = -1;
constexpr int32_t kDemoLastRound = 3;
constexpr uint8_t kFadeStep = 16;
// The last value that may still rise: 112 + 16 is 128, the fully shown alpha.
constexpr uint8_t kFadeLastStep = 112;
constexpr uint8_t kStatusDelayFrames = 10;
constexpr uint8_t kScrollMax = 128;
constexpr int8_t kScrollStep = 16;
constexpr uint8_t kPulseLow = 64;
constexpr uint8_t kPulseHigh = 128;
constexpr int8_t kPulseStep = 4;
constexpr uint16_t kScoreEaseMax = 10;
// Shown hit points move by 1/32 of the maximum each frame, so a maximum of 640 moves by 20.
constexpr int32_t kHpEaseParts = 32;
constexpr float kMarkerLift = 5.0f;
constexpr int32_t kDvdAnyRequest = 0;
constexpr int32_t kDvdByCategory = 1;
constexpr int32_t kLoadedAlpha = 0x80;

constexpr uint32_t kButtonStart = 0x1000;
constexpr uint32_t kCStickUp = 0x100000;
constexpr uint32_t kCStickDown = 0x200000;
constexpr int32_t kPadPressed = 1;
constexpr int32_t kPadHeld = 0;
constexpr uint32_t kPadFirst = 1;

// The banner is wanted from the action's delay to the end of a wait, but not while a
// fusion or a summoning loads and ends.
constexpr uint8_t kPhaseBannerFirst = kPhaseActionDelay, kPhaseBannerLast = kPhaseWaitEnd;
// 104 to 106 and 109 to 112 are quiet, so the banner is still wanted in phases 102, 103, 107 and
// 108.
constexpr uint8_t kPhaseFusionQuietFirst = 0x68, kPhaseFusionQuietLast = kPhaseFusionEnd;
constexpr uint8_t kPhaseSummonQuietFirst = 0x6D, kPhaseSummonQuietLast = kPhaseSummonEnd;
constexpr int32_t kOverlayDimMax = 6;
constexpr int32_t kMoveInterest = 0, kMoveEye = 1;

// Built anew in each update with everything false, so a window that no branch asks for fades out.
struct Wishes {
    bool menu = false;
    bool sub[3] = {};
    bool banner = false;
};

bool is_demo() { return scene_get(-1) == kSceneTitle; }

// Between hidden and fully shown (0x80 reads as -128).
bool half_faded(int8_t alpha) { return alpha > 0; }

// The camera's two moves run; while they do and the battle asks for it the screen dims.
bool step_camera_moves(BattleState& b) {
    // Both moves are stepped into variables first. Joined directly with ||, a running first move
    // would keep the second from being stepped.
    const bool interest = effect_camera_move_step(0, kMoveInterest) != 0;
    const bool eye = effect_camera_move_step(0, kMoveEye) != 0;
    const bool moving = interest || eye;
    const int32_t overlay = game_get_overlay_level();
    if (moving && (b.flags & kBattleFlagDim)) {
        if (overlay < kOverlayDimMax) game_set_overlay_level(overlay + 1);
    } else if (!moving) {
        // The dimming is undone one level a frame once the camera rests. The flag is dropped at
        // level 0, so each new dimming has to be asked for again.
        if (overlay > 0) game_set_overlay_level(overlay - 1);
        if (game_get_overlay_level() == 0) b.flags &= static_cast<uint8_t>(~kBattleFlagDim);
    }
    return moving;
}

bool banner_phase(uint8_t phase) {
    if (phase < kPhaseBannerFirst || phase > kPhaseBannerLast) return false;
    return !(phase >= kPhaseFusionQuietFirst && phase <= kPhaseFusionQuietLast) &&
           !(phase >= kPhaseSummonQuietFirst && phase <= kPhaseSummonQuietLast);
}

// A wanted fade rises by 16 while 0..112; an unwanted one falls by 16 while non-zero.
void fade_toward(int8_t& alpha, bool wanted) {
    // Read unsigned, since the full value 0x80 is -128 in the field. A full fade takes eight
    // steps. The alpha must stay a multiple of 16: 8 would drop to 248 and miss zero.
    const auto u = static_cast<uint8_t>(alpha);
    if (wanted && u <= kFadeLastStep) alpha = static_cast<int8_t>(u + kFadeStep);
    else if (!wanted && u != 0) alpha = static_cast<int8_t>(u - kFadeStep);
}

void step_pulse(BattleState& b) {
    // One signed test turns the pulse at both ends: 64 meets the limit, and 128 reads as -128 and
    // is below it too. The value thus swings between 64 and 128 in steps of 4.
    if (static_cast<int8_t>(b.pulse) <= static_cast<int8_t>(kPulseLow)) b.pulse_step = static_cast<int8_t>(-b.pulse_step);
    b.pulse = static_cast<uint8_t>(std::clamp(b.pulse + b.pulse_step, int32_t{kPulseLow}, int32_t{kPulseHigh}));
}

void ease_scores() {
    for (int32_t side = 0; side < kBattleSides; ++side) {
        BattleSide& s = battle_side(side);
        // The scores are unsigned, so each branch subtracts the smaller from the larger. A shown
        // 95 with a score of 100 gains 5, not 10, and equal values stay put.
        if (s.score_shown < s.score) s.score_shown += std::min<uint32_t>(s.score - s.score_shown, kScoreEaseMax);
        else s.score_shown -= std::min<uint32_t>(s.score_shown - s.score, kScoreEaseMax);
    }
}

// A small monster's step would be 0; it still reaches its hit points, one a frame.
void ease_shown_hp() {
    for (int32_t side = 0; side < kBattleSides; ++side)
        for (BattleMonster& m : battle_side(side).mon) {
            if (m.unit_mon == nullptr) continue;
            // A maximum of 20 gives 20 / 32 = 0, raised to 1.
            battle_ease_u16(std::max(1, m.unit_mon->stats.hp / kHpEaseParts), m.unit_mon->stats.hp_now, &m.shown_hp);
        }
}

void place_marker(int32_t side, int32_t slot) {
    const int32_t row = battle_unit_model(side, slot);
    Vec centre;
    float box[6];
    // Without bounds there is nowhere to put the marker, so it is hidden. This function does not
    // show it again; battle_update sets its visibility before each call.
    if (!model_get_bound_center(row, &centre) || !model_get_bound_box(row, box)) {
        model_set_visible(kBattleMarkerRow, 0);
        return;
    }
    // The centre supplies x and z, while the height comes from the bound box plus 5.
    centre.y = box[4] + kMarkerLift;
    model_set_pos(kBattleMarkerRow, &centre);
}

// The frame ends here while the battle waits for its loads.
bool loads_pending(BattleState& b) {
    // Returns true while the battle must hold. The wait ends when no disc request remains and each
    // living monster has its sound group ready and its model at full alpha; the flag is then
    // cleared, and later frames pass at once.
    if (!(b.flags & kBattleFlagWaitLoads)) return false;
    if (dvd_request_find(kDvdAnyRequest, kDvdByCategory) != nullptr) return true;
    b.flags |= kBattleFlagFirstLoad;
    for (int32_t side = 0; side < kBattleSides; ++side)
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            if (!battle_monster_alive(side, slot)) continue;
            // Sound groups count from 1, side 0 first: side 1, slot 0 uses kBattleSlots + 1.
            if (!snd_group_ready(side * kBattleSlots + slot + 1)) return true;
            if (model_get_alpha(battle_unit_model(side, slot)) < kLoadedAlpha) return true;
        }
    if (dvd_any_pending()) return true;
    b.flags &= static_cast<uint8_t>(~kBattleFlagWaitLoads);
    return false;
}

}  // namespace

void battle_enter(int32_t flags, int32_t arena, int32_t time_of_day) {
    BattleState& b = battle_state();
    for (int32_t side = 0; side < kBattleSides; ++side) {
        BattleSide& s = battle_side(side);
        s.fused_mask = 0;
        s.fused_slot = 0;
        s.score = 0;
        s.score_shown = 0;
        SideGaveUp::set(s.flags, 0);
        battle_side_update_marshal_flag(side);
    }
    battle_popups_free_all();
    b.acting = b.menu_actor = b.target_mask = b.menu_owner = b.info_owner = 0;
    b.skill = 0;
    b.bystander_mask = b.hit_mask = 0;
    b.effect_slot = -1;
    b.cmd_side = 0;
    b.mon = 0;
    b.pick = 0;
    b.info_row = 0;
    b.queue_rounds = 0;
    b.demonstration = is_demo();
    const int32_t fought = battle_arena_guard(arena);
    b.time_of_day = static_cast<uint8_t>(time_of_day);
    b.order_head = 0;
    b.pos = kBattleQueueNone;
    b.phase_timer = 0;
    // battle_update leaves this phase by itself after the load gate.
    b.phase = kPhaseEntered;
    b.confirm_phase = 3;
    b.cancel_phase = 4;
    b.status_delay = 0;
    // The status window starts fully shown, so the wait for it in battle_update is already met
    // unless something fades it.
    b.status_alpha = static_cast<int8_t>(kBattleFadeShown);
    b.status_scroll = 0;
    // With the scroll at 0 and the step negative, the clamp holds it there until the C-stick is
    // pushed up.
    b.status_scroll_step = -kScrollStep;
    b.result_alpha = 0;
    std::fill(std::begin(b.window_alpha), std::end(b.window_alpha), int8_t{0});
    b.banner = 4;
    b.banner_alpha = 0;
    b.pulse = kPulseHigh;
    b.pulse_step = kPulseStep;
    b.outcome = kBattleOutcomeUndecided;
    // The level must be saved before it is set to 0, as battle_leave restores it from here. The
    // screen capture setting is kept the same way, as a bit in flags.
    b.saved_overlay = static_cast<uint8_t>(game_get_overlay_level());
    game_set_overlay_level(0);
    b.flags &= static_cast<uint8_t>(~kBattleFlagDim);
    b.flags = static_cast<uint8_t>((b.flags & ~kBattleFlagCapture) | (game_get_screen_capture() ? kBattleFlagCapture : 0));
    game_set_screen_capture(0);
    // Drops the flags left by an earlier battle, keeping just the two named bits, and does so
    // before the loads below start.
    b.flags = static_cast<uint8_t>((b.flags & (kBattleFlagDim | kBattleFlagCapture)) | kBattleFlagStatusShown);
    if (fought == kArenaNone) {
        // Nothing can hold the battle: it ends undecided on its first frame, nothing loaded
        // and nobody on the field, so that no record of an earlier battle takes a turn.
        b.arena = static_cast<uint8_t>(arena);
        for (int32_t side = 0; side < kBattleSides; ++side)
            for (BattleMonster& m : battle_side(side).mon) battle_monster_init(&m, nullptr);
        b.flags &= static_cast<uint8_t>(~kBattleFlagStatusShown);
        b.status_alpha = 0;
        b.phase = kPhaseLeave;
        return;
    }
    b.arena = static_cast<uint8_t>(fought);
    const int32_t like = port_arena_like(fought);
    // The table covers 0 to 16: arena 4 gives terrain 2, while 17 or a negative number gives none.
    battle_set_terrain(like >= 0 && like < static_cast<int32_t>(sizeof kArenaTerrain) ? kArenaTerrain[like] : kTerrainNone);
    battle_assign_model_rows(flags);
    battle_init_monsters(flags);
    battle_load_pictures(flags);
    if (flags & kBattleEnterDemo) battle_place_monster_models(flags);
    battle_set_env(b.arena, b.time_of_day);
    battle_reset_view();
    for (int32_t style = 0; style < kWindowStyles; ++style)
        window_set_palette(style, kStyleDefault, kStyleDefault, kStyleDefault, kStyleDefault);
    font_small_set_palette(0, kStyleDefault, kStyleDefault, kStyleDefault);
    cursor_box_clear_all();
    effect_camera_moves_stop();
    battle_play_music();
}

void battle_update() {
    BattleState& b = battle_state();
    const bool demo = is_demo();
    // True even on the frame in which the last popup is freed, so the menu and the action machine
    // resume one frame later.
    const bool popups_ran = battle_popups_step() != 0;

    const uint32_t pads = b.battle_pad_mask_hook != nullptr ? static_cast<uint32_t>(b.battle_pad_mask_hook()) : kPadFirst;
    const uint32_t pressed = pad_button_any(pads, kPadPressed, ~0u);
    const uint32_t held = pad_button_any(pads, kPadHeld, ~0u);

    if (demo) {
        // The demonstration ends on Start or at round three. Returning at once leaves the rest of
        // the frame alone, as the scene has been popped.
        if ((pressed & kButtonStart) || b.order_head >= kDemoLastRound) {
            scene_pop();
            return;
        }
        if (b.phase == kPhaseMenuLast) battle_camera_step(0, 1, 1);
    } else {
        // Set before place_marker runs below, which may still hide the marker for an actor without
        // bounds.
        const bool shown = !effect_model_camera_active() && !(b.flags & kBattleFlagWaitLoads) &&
                           (b.phase < kPhaseOver || !battle_results_skipped());
        model_set_visible(kBattleMarkerRow, shown ? 1 : 0);
    }
    cursor_box_tick();

    const bool camera_moving = step_camera_moves(b);

    if (b.status_alpha != 0 && (pressed & (kCStickUp | kCStickDown))) {
        // Only the direction is stored; the scroll itself moves further down, each frame, until it
        // meets 0 or 128. Up wins when both are pressed.
        b.status_scroll_step = (pressed & kCStickUp) ? kScrollStep : static_cast<int8_t>(-kScrollStep);
        snd_play(kSoundPageStep);
    }
    step_pulse(b);

    b.acting = battle_next_actor();
    if (b.phase >= kPhaseMenuFirst && b.phase <= kPhaseMenuLast) {
        // The menu's actor is refreshed in the menu phases alone, so the monster that chose stays
        // the actor through its whole action. No actor left at this point means the battle is
        // over.
        b.menu_actor = b.acting;
        if (b.menu_actor == 0) b.phase = kPhaseOver;
    }

    // A local copy, because battle_mask_pop takes the found bit out of the mask it is given.
    MonsterMask popped = b.menu_actor > 0 ? b.menu_actor : b.acting;
    int32_t side = 0, slot = 0;
    const bool has_actor = battle_mask_pop(&popped, &side, &slot) != 0;
    const bool player_actor = has_actor && battle_side_is_cpu(side) == 0;
    const bool computer_actor = has_actor && battle_side_is_cpu(side) == 1;
    Wishes wish;
    if (has_actor) {
        place_marker(side, slot);
        if (b.battle_marker_hide_hook != nullptr && b.battle_marker_hide_hook(side) != 0)
            model_set_visible(kBattleMarkerRow, 0);
        if (b.acting > 0) {
            if (player_actor) {
                wish.menu = b.phase >= kPhaseMenuFirst && b.phase <= kPhaseMenuLast;
                if (wish.menu && !popups_ran) b.menu_owner = b.acting;
                wish.sub[0] = b.phase == kPhaseCards || b.phase == kPhaseCardsBack;
                wish.sub[1] = b.phase == kPhaseInfo || b.phase == kPhaseInfoDetail;
                wish.sub[2] = b.phase == kPhaseInfoDetail;
            }
            if (banner_phase(b.phase)) {
                b.info_owner = b.menu_actor;
                wish.banner = true;
            }
        }
    }

    b.status_scroll = static_cast<uint8_t>(std::clamp(b.status_scroll + b.status_scroll_step, 0, int32_t{kScrollMax}));

    // After the status window has fully appeared or gone, its fade rests for ten frames unless a
    // player's monster is acting. The same counter holds the computer's action back below.
    if (b.status_delay != 0) {
        --b.status_delay;
    } else {
        const int8_t before = b.status_alpha;
        fade_toward(b.status_alpha, (b.flags & kBattleFlagStatusShown) != 0);
        const bool arrived = before != b.status_alpha &&
                             (static_cast<uint8_t>(b.status_alpha) == kBattleFadeShown || b.status_alpha == 0);
        if (arrived && !player_actor) b.status_delay = kStatusDelayFrames;
    }

    fade_toward(b.window_alpha[kWindowStart], (held & kButtonStart) != 0);
    fade_toward(b.window_alpha[kWindowMenu], wish.menu && !popups_ran);
    fade_toward(b.window_alpha[kWindowSubA], wish.sub[0]);
    fade_toward(b.window_alpha[kWindowSubB], wish.sub[1]);
    fade_toward(b.window_alpha[kWindowSubC], wish.sub[2]);
    fade_toward(b.banner_alpha, wish.banner);

    ease_scores();
    // Hit points move only while the status window is fully shown, so the change can be seen.
    if (static_cast<uint8_t>(b.status_alpha) == kBattleFadeShown) ease_shown_hp();

    // Placed after the fades and scores so that they go on while the battle loads.
    if (loads_pending(b)) return;

    if (b.phase == kPhaseEntered) {
        b.phase = kPhaseWaitWindows;
        b.phase_timer = 0;
    }
    if (b.phase == kPhaseWaitWindows) {
        // Of the values a fade passes through, only 0x80 reads as negative, so this waits until
        // the status window is fully shown.
        if (b.status_alpha >= 0) return;
        if (b.phase_timer == 0) {
            b.phase = kPhaseFirstAction;
            return;
        }
        --b.phase_timer;
        return;
    }
    if (b.phase >= kPhaseOver && b.phase <= kPhaseLeave) {
        battle_end_step();
        // Counted after battle_end_step, which therefore sees the timer's value before this frame
        // is taken off.
        if ((b.phase == kPhaseVerdict || b.phase == kPhaseLeave) && b.phase_timer != 0) --b.phase_timer;
        return;
    }
    if (b.phase == kPhaseMenuLast && popups_ran) return;
    // From the first action chain on, the machine waits for the camera's moves.
    if (b.phase >= kPhaseBasicFirst && (camera_moving || popups_ran)) return;
    // Everything from here on waits while this window is partly faded; fully hidden or fully shown
    // lets it pass.
    if (half_faded(b.window_alpha[kWindowSubB])) return;
    // The computer also waits for the status window, the menu and the banner to settle. A player's
    // action does not.
    if (computer_actor && (b.status_delay != 0 || half_faded(b.status_alpha) || half_faded(b.window_alpha[kWindowMenu]) ||
                           half_faded(b.banner_alpha)))
        return;
    // With no actor the machine still runs, using side 0 and slot 0 as placeholders.
    battle_action_step(has_actor ? side : 0, has_actor ? slot : 0);
}

void battle_draw_3d() { battle_draw_3d_hook(); }

void battle_draw_marks() { battle_popups_draw(); }

void battle_draw_windows() { battle_windows_draw(); }

void battle_leave() {
    BattleState& b = battle_state();
    asset_release(kAssetEffect, 0);
    // Uses the flag stored at entry, since the demonstration pops its scene in battle_update and
    // is_demo() may answer differently by now.
    if (b.demonstration) asset_release(kAssetSystem, kDemoPictureSub);
    game_set_overlay_level(b.saved_overlay);
    game_set_screen_capture((b.flags & kBattleFlagCapture) ? 1 : 0);
}
