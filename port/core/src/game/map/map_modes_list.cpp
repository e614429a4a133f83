// Map mode 1: the unit list with its multiple selection and the status window,
// and Z, which opens and closes it.
#include "port/core/src/game/map/map_pad_input.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/sound_if.h"

using namespace map_input;

namespace {

// kList is 0, the same value as the free cursor's idle phase, so switching between the two modes
// needs no phase change. Values from 10 up are for the details view.
enum Phase : uint32_t { kList = 0, kSelecting = 1, kTarget = 2, kDetails = 10, kMonster = 11 };
constexpr uint32_t kModeList = 1;
constexpr int32_t kAnimWalk = 4;
constexpr int32_t kFollowFrames = 30;
constexpr float kCardOnX = 62.0f, kCardOnW = 128.0f, kCardOnH = 96.0f;
constexpr float kCardOffX = 205.0f, kCardOffW = 80.0f, kCardOffH = 60.0f;

// Bases cannot be defeated. A missing unit counts as defeated, so callers refuse it as well.
bool row_defeated(const UnitList& list) {
    if (list.sel_side >= kSideBases) return false;
    const MapUnit* u = map_unit(list.sel_side, list.sel_unit);
    return u == nullptr || (u->flags & kUnitDefeated) != 0;
}

// Needed because an empty side still keeps its cursor on 0: with a count of 0, row 0 does not
// exist.
bool row_exists(const MapState& m, const UnitList& list) {
    return list.sel_side < kListSides && list.sel_unit < m.unit_count[list.sel_side];
}

bool selected(const UnitList& list, uint8_t slot) {
    for (int32_t i = 0; i < list.sel_count && i < kSelectionMax; ++i)
        if (list.sel_list[i] == slot) return true;
    return false;
}

// The newest selection goes to the front: slot 7 added to 3, 5 gives 7, 3, 5. The shift runs from
// the end so that no entry is overwritten before it is copied. sel_count is not raised here, so
// callers must not expect it to include the new card yet.
void card_on(UnitList& list, uint8_t slot) {
    for (int32_t i = kSelectionMax - 1; i > 0; --i) list.sel_list[i] = list.sel_list[i - 1];
    list.sel_list[0] = slot;
    if (MapUnit* u = map_unit(0, slot)) u->flags |= kUnitSelected;
    list.flags |= kListCardOn;
    list.card_x = kCardOnX, list.card_w = kCardOnW, list.card_h = kCardOnH;
    map_guard_start("selection card on");
}

// Requests the removal through the flag and the guard; sel_list, sel_count and the unit's own flag
// are left as they are here.
void card_off(UnitList& list) {
    list.flags |= kListCardOff;
    list.card_x = kCardOffX, list.card_w = kCardOffW, list.card_h = kCardOffH;
    map_guard_start("selection card off");
}

// Switches the pointer's following of a list row on or off. Switching off resets the same three
// fields that switching on sets.
void follow_row(MapState& m, const UnitList& list, bool on) {
    if (!on) {
        m.pointer_flags &= ~kPointerFollow;
        m.camera_frames = 0;
        m.focus_index = 0;
        return;
    }
    m.pointer_flags |= kPointerFollow;
    m.camera_frames = kFollowFrames;
    // Counted from 1 across the sides, as 0 stands for no focus: side 2, row 0 gives 2 * kMapSlots
    // + 1.
    m.focus_index = uint8_t(list.sel_side * kMapSlots + list.sel_unit + 1);
}

// Returns true when a direction was taken, so no button is looked at in that frame. Up and down
// are skipped in kMonster, where left and right choose the monster.
bool moves(MapState& m, UnitList& list) {
    const int32_t vertical = repeated(kUp) ? -1 : repeated(kDown) ? 1 : 0;
    if (m.phase != kMonster && vertical != 0) {
        snd_play(kSoundMove);
        // A side without rows keeps its cursor on 0 instead of wrapping to a row that is not there.
        list.sel_unit = wrap_step(list.sel_unit, vertical, list.list_last);
        return true;
    }
    const int32_t horizontal = repeated(kLeft) ? -1 : repeated(kRight) ? 1 : 0;
    if (horizontal == 0) return false;
    snd_play(kSoundMove);
    if (m.phase == kMonster) {
        StatusWindow& s = map_status_window();
        s.tile = wrap_step(s.tile, horizontal, 2);
    } else {
        // The row goes back to 0 and list_last is refreshed, because the sides differ in length;
        // an empty side makes list_last -1.
        list.sel_unit = 0;
        list.sel_side = wrap_step(list.sel_side, horizontal, kListSides - 1);
        list.list_last = m.unit_count[list.sel_side] - 1;
    }
    return true;
}

// A works in two steps: first it fixes who is ordered, then, in kTarget, where they go.
void confirm(MapState& m, UnitList& list) {
    if (m.phase == kTarget) {
        snd_play(kSoundConfirm);
        m.phase = kList;
        // A row of any side may be the destination. The phase has already returned to the list, so
        // an empty row just ends the choice without an order.
        if (row_exists(m, list)) map_selection_order_unit();
        return;
    }
    if (m.phase != kList && m.phase != kSelecting) return;
    // Only the player's own, existing and undefeated units can be given an order.
    if (list.sel_side != 0 || !row_exists(m, list) || row_defeated(list)) {
        snd_play(kSoundRefused);
        return;
    }
    snd_play(kSoundConfirm);
    m.phase = kTarget;
    // With nothing marked, the row under the cursor becomes the selection. The flag test prevents
    // a second card while one is still being put on and sel_count has not caught up.
    if (list.sel_count == 0 && (list.flags & kListCardOn) == 0) card_on(list, list.sel_unit);
    // Target choice starts on the first base, though left and right still reach the other sides.
    list.sel_side = kSideBases;
    list.sel_unit = 0;
    list.list_last = m.unit_count[kSideBases] - 1;
}

// X marks or unmarks a player's unit. Once kSelectionMax units are selected, X on another row does
// nothing.
void mark(MapState& m, UnitList& list) {
    if ((m.phase != kList && m.phase != kSelecting) || list.sel_side != 0 || !row_exists(m, list)) return;
    if (row_defeated(list)) {
        snd_play(kSoundRefused);
        return;
    }
    if (selected(list, list.sel_unit)) {
        // Taking away the last mark ends the multiple selection, so the phase falls back to the
        // plain list.
        if (list.sel_count == 1) {
            snd_play(kSoundToggle);
            m.phase = kList;
        }
        card_off(list);
    } else if (list.sel_count < kSelectionMax) {
        snd_play(kSoundToggle);
        m.phase = kSelecting;
        card_on(list, list.sel_unit);
    }
}

void back(MapState& m, UnitList& list) {
    switch (m.phase) {
        case kMonster: snd_play(kSoundCancel); m.phase = kDetails; break;
        case kDetails:
            snd_play(kSoundCancel);
            m.phase = kList;
            // Reverses what details() started: the status window shrinks and the mini-map slides
            // in again.
            map_status_window().flags |= kStatusShrink;
            map_minimap().flags |= kWinShown | kMiniSlideIn;
            map_guard_start("status window shrinks");
            map_guard_start("mini-map slide in");
            break;
        case kTarget:
            snd_play(kSoundCancel);
            // Without a selection there is no card to take off, and the phase alone changes.
            if (list.sel_count > 0) card_off(list);
            m.phase = kList;
            break;
        default: break;
    }
}

// Y goes deeper one level at a time: from the list phases to the details, and from there to the
// single monsters. A base row stops at the details.
void details(MapState& m, const UnitList& list) {
    if (m.phase == kDetails) {
        if (list.sel_side == kSideBases) return;
        snd_play(kSoundConfirm);
        m.phase = kMonster;
        return;
    }
    // The mini-map must be on screen, since expanding the status window slides it out of the way.
    if (m.phase > kTarget || (map_minimap().flags & kWinShown) == 0) return;
    snd_play(kSoundConfirm);
    m.phase = kDetails;
    map_status_window().flags |= kStatusExpand;
    map_minimap().flags |= kMiniSlideOut;
    map_guard_start("status window expands");
    map_guard_start("mini-map slide out");
}

}  // namespace

// Sends the whole selection to the row under the cursor, then clears the selection. The list's
// sel_side and sel_unit must still hold the target when this is called; a row that does not exist
// leaves everything unchanged.
void map_selection_order_unit() {
    UnitList& list = map_unit_list();
    const MapState& m = map_get_state();
    if (list.sel_side >= kListSides || list.sel_unit >= m.unit_count[list.sel_side]) return;
    // Units of all sides lie in one array, kMapSlots apart: side 1, row 2 is entry kMapSlots + 2.
    const MapUnit& to = map_units()[list.sel_side * kMapSlots + list.sel_unit];
    // Walks from the oldest selected card to the newest, as new cards are put in front.
    for (int32_t i = list.sel_count - 1; i >= 0; --i) {
        const uint8_t slot = list.sel_list[i];
        MapUnit* u = map_unit(0, slot);
        if (u == nullptr) continue;
        // kUnitReaim goes with kUnitMoving so that a unit already under way takes up its new
        // target.
        u->flags |= kUnitMoving | kUnitReaim;
        u->target = to.pos;
        u->reach = to.radius;
        u->target_kind = kMapNone;
        model_anim_play(slot, kAnimWalk);
        model_anim_queue(slot, kAnimWalk);
        // A unit not yet on the map also records the side and row it was sent to, and is flagged
        // for sortie.
        if ((u->flags & kUnitOnMap) == 0) {
            u->sortie_kind = list.sel_side;
            u->sortie_index = list.sel_unit;
            u->flags |= kUnitSortie;
        }
    }
    // Clears the mark on all player slots, not just on those in the list.
    for (int32_t s = 0; s < kMapSlots; ++s) map_unit(0, s)->flags &= ~kUnitSelected;
    list.sel_count = 0;
    list.sel_side = list.sel_unit = 0;
}

// Returns true when Z opened or closed the list; the caller then ends the frame if the list is now
// open.
bool map_mode_toggle_list(MapState& m) {
    if (!pressed(kZ)) return false;
    Minimap& mini = map_minimap();
    StatusWindow& s = map_status_window();
    UnitList& list = map_unit_list();
    // Z opens the list from the idle free cursor, not during a move order or in the unit window.
    if (m.mode == kMapModeIdle && m.phase == kList) {
        // List mode gets no fresh analog values, so whatever the sticks held would otherwise stay
        // in force.
        map_pad_clear();
        s.flags |= kWinShown | kStatusEnter;
        map_guard_start("status window enters");
        if (mini.flags & kWinShown) {
            mini.flags |= kMiniGrow;
            map_guard_start("mini-map grow");
        }
        list.flags |= kWinShown | kListSpread | kListFadeIn;
        // The side is kept from the last visit while its count may have changed, so the last row
        // is worked out again.
        list.list_last = m.unit_count[list.sel_side] - 1;
        map_guard_start("unit list rows spread");
        map_guard_start("unit list fade in");
        m.mode = kModeList;
        map_window_trace("unit list", "opens", -1);
        return true;
    }
    if (m.mode != kModeList) return false;
    // With the mini-map shown, both windows animate away together. Without it the status window is
    // in its expanded form, so it leaves to the left and the phase is reset from the details to 0.
    if (mini.flags & kWinShown) {
        mini.flags |= kMiniShrink;
        map_guard_start("mini-map shrink");
        s.flags |= kStatusLeaveDown;
        map_guard_start("status window leaves down");
    } else {
        s.flags |= kStatusLeaveLeft;
        map_guard_start("status window leaves left");
        m.phase = kList;
    }
    list.flags |= kListClose | kListFadeOut;
    map_guard_start("unit list rows close");
    map_guard_start("unit list fade out");
    m.mode = kMapModeIdle;
    map_window_trace("unit list", "closes", -1);
    return true;
}

// After the directions, one button acts per frame, in the order A, X, B, Y, L, R.
void map_mode_unit_list(MapState& m) {
    UnitList& list = map_unit_list();
    if (moves(m, list)) return;
    if (pressed(kA)) confirm(m, list);
    else if (pressed(kX)) mark(m, list);
    else if (pressed(kB)) back(m, list);
    else if (pressed(kY)) details(m, list);
    else if (pressed(kL)) {
        // L and R mean different things by phase: in kMonster they turn the status pages, in kList
        // L stops following a unit and R starts it.
        if (m.phase == kMonster) {
            snd_play(kSoundTurnPage);
            map_status_window().page = wrap_step(map_status_window().page, -1, 2);
        } else if (m.phase == kList) {
            follow_row(m, list, false);
        }
    } else if (pressed(kR)) {
        // Following needs a row with something on the map, so empty and defeated rows are passed
        // over without a sound.
        if (m.phase == kList && row_exists(m, list) && !row_defeated(list)) {
            follow_row(m, list, true);
        } else if (m.phase == kMonster) {
            snd_play(kSoundTurnPage);
            map_status_window().page = wrap_step(map_status_window().page, 1, 2);
        }
    }
}
