/*
 * Runs the map's input once per call: debug movement first, then the handler of the current mode,
 * then the marks in the base window, the unit list toggle and finally the analog copy. The
 * handlers share one MapState, whose mode picks the handler and whose phase is read by that
 * handler alone, so the same phase number means different things in different modes. Script
 * popups, the end of a mission, the bonus button sequence and debug movement are handled here; the
 * cursor, list and base modes are called out to. The order of the steps matters, because a later
 * one sees the mode and phase an earlier one has set.
 */
#include "port/core/src/game/map/map_modes.h"

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_pad_input.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/map/map_script_ops.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr int32_t kPadPressed = 1;
constexpr int32_t kPadRepeat = 2;
constexpr uint32_t kPadA = 0x0100;
constexpr uint32_t kAnyButton = 0x000F | 0x0100 | 0x0200 | 0x0400 | 0x0800 | 0x0010 | 0x0040 | 0x0020 | 0x1000;
constexpr uint32_t kAnyDirection = 0x000F | 0xF0000;
constexpr uint8_t kHoverPlayerUnit = 0;
constexpr int32_t kPopupCountDone = 81;
constexpr int32_t kPopupCountShown = 80;
constexpr uint32_t kPopupClosing = 1u << 15;
constexpr int32_t kAnimIdle = 0, kAnimWalk = 4;
constexpr int32_t kDebugTargetRange = 12800;
constexpr float kDebugTargetScale = 0.1f;
constexpr int32_t kSequenceGold = 573;
constexpr uint16_t kSequenceSounds[3] = {36897, 36907, 36922};
constexpr int32_t kFanfareFadeTime = 300;
constexpr uint32_t kFadeThenStop = 0x8000;
// Phases up to this one leave the pointer under the sticks; the unit window's phases start at 10.
constexpr uint32_t kPhaseLastFree = 9;       // the free cursor and its move order
// Must stay equal to kSortieTarget in the base window's own phase enum.
constexpr uint32_t kPhaseSortieTarget = 11;  // the base window's sortie points at the map

bool pressed(uint32_t mask) { return pad_button(0, kPadPressed, mask) != 0; }

// The flag and the animation change together, otherwise the model would go on walking on the spot.
// The row is the unit's model index.
void stop_unit(MapUnit& u, int32_t row) {
    u.flags &= ~kUnitMoving;
    model_anim_play(row, kAnimIdle);
}

// A on a single hovered player unit toggles it: a moving unit stops, a standing one walks to a
// random point.
void debug_map(MapState& m) {
    if (!pressed(kPadA) || m.hover_count != 1 || m.hover_kind != kHoverPlayerUnit) return;
    MapUnit* u = map_unit(0, m.hover_index);
    if (u == nullptr) return;
    if (u->flags & kUnitMoving) {
        stop_unit(*u, m.hover_index);
        return;
    }
    u->flags |= kUnitMoving | kUnitReaim;
    model_anim_play(m.hover_index, kAnimWalk);
    // Masking to 31 bits keeps the value non-negative, so the remainders below stay within 0 to
    // 12799.
    const int32_t rx = int32_t(SBL_Rand() & 0x7FFFFFFF), rz = int32_t(SBL_Rand() & 0x7FFFFFFF);
    // Maps the remainder to about -1280 to 1280: 0 gives -1280.0, 6400 gives 0 and 12799 gives
    // 1279.8.
    u->target.x = float((rx % kDebugTargetRange) * 2 - kDebugTargetRange) * kDebugTargetScale;
    u->target.z = float((rz % kDebugTargetRange) * 2 - kDebugTargetRange) * kDebugTargetScale;
    if (u->unit != nullptr) {
        const BattleUnitMonster& lead = u->unit->monster[map_unit_lead_entry(*u->unit)];
        u->speed_class = uint8_t(lead.stats.move_speed >> 4);
    }
    if (u->speed_class >= kSpeedClasses) u->speed_class = 0;
}

// The ten-press sequence pays the player once per completion.
void button_sequence(MapState& m) {
    // The progress lives in m.code_state between frames; the sequence object is just a wrapper
    // around it for this call.
    HudButtonSequence sequence{m.code_state};
    const int done = hud_button_sequence(&sequence);
    m.code_state = sequence.state;
    if (!done) return;
    m.gold += kSequenceGold;
    // The sound table has three entries, so later stories are paid without a sound.
    if (m.story < 3) snd_play(kSequenceSounds[m.story]);
    m.code_state = 0;
}

void script_popup(MapState& m) {
    if ((save_get_flags() & kSavePopupClosable) == 0 || !pressed(kPadA) || (m.popup_flags & kHudShown) == 0) return;
    m.popup_flags |= kPopupClosing;
    // Clearing the flag makes a second press during the closing harmless: the script's pc moves on
    // once per popup.
    save_set_flags(save_get_flags() & ~kSavePopupClosable);
    ++map_get_script_ctx()->pc;
}

void mission_end(MapState& m) {
    if ((save_get_flags() & kSavePopupClosable) == 0 || !pressed(kPadA)) return;
    // The first press skips the count to 80; a press ends the mission once the count has reached
    // 81.
    if (m.popup_count < kPopupCountDone) {
        m.popup_count = kPopupCountShown;
        return;
    }
    if (!mission_without_fanfare(m.story, m.mission)) {
        snd_fade_sound(kSoundFanfareA, kFanfareFadeTime, 0, kFadeThenStop);
        snd_fade_sound(kSoundFanfareB, kFanfareFadeTime, 0, kFadeThenStop);
    }
    m.flags |= kMapMissionOver;
}

// The sticks and triggers reach the pointer and the camera only where the player
// steers them; a popup, an event or a battle's run-up holds them at rest, and a
// menu keeps what it had.
void copy_analog(MapState& m) {
    const bool cursor = (m.mode == kMapModeIdle && m.phase <= kPhaseLastFree) ||
                        (m.mode == kMapModeBase && m.phase == kPhaseSortieTarget);
    if (cursor || m.mode == kMapModeDebug) map_pad_copy(cursor);
    else if (m.mode == kMapModeScript || m.mode == kMapModeEngage) map_pad_clear();
}

// A held direction also rebuilds the guide through the repeat mask, not just a fresh press.
void dispatch(MapState& m) {
    if (pressed(kAnyButton) || pad_button(0, kPadRepeat, kAnyDirection)) m.guide_rebuild = 1;
    switch (m.mode) {
        case kMapModeIdle:
            // Runs before the free cursor's handler, which may change the phase on the same press.
            if (m.phase == 0) button_sequence(m);
            map_mode_free_cursor(m);
            break;
        case kMapModeList: map_mode_unit_list(m); break;
        case kMapModeBase: map_mode_base_window(m); break;
        case kMapModeScript: script_popup(m); break;
        case kMapModeEnding: mission_end(m); break;
        default: break;
    }
}

}  // namespace


void map_mode_update() {
    MapState& m = map_get_state();
    if (m.mode == kMapModeDebug) debug_map(m);
    // While hud_counter is not 0, the mode handlers and the list toggle are held back; debug
    // input, the base window's marks and the analog copy still run.
    if (m.hud_counter == 0) dispatch(m);
    map_mode_base_marks(m);
    // Opening the unit list ends the frame's input: its stick moves the list's cursor.
    if (m.hud_counter == 0 && map_mode_toggle_list(m) && m.mode == kMapModeList) return;
    copy_analog(m);
}
