// Map mode 0: the free cursor, move orders and the unit window.
#include "port/core/src/game/map/map_draw.h"
#include "port/core/src/game/map/map_pad_input.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

using namespace map_input;

namespace {

// Phases from 10 up belong to the unit window. The analog copy treats phases up to 9 as free
// cursor, so a new phase that steers the pointer has to stay below 10.
enum Phase : uint32_t {
    kFree = 0, kOrder = 1, kInfo = 10, kInfoMonster = 11, kInfoCards = 12, kInfoTarget = 13, kInfoUsed = 14,
    kInfoAbilities = 21, kInfoArts = 22,
};
// The first two values double as the side number passed to map_unit.
constexpr uint8_t kHoverPlayer = 0, kHoverEnemy = 1, kHoverBase = 2;
constexpr int32_t kAnimIdle = 0;
constexpr int32_t kFollowFrames = 5;
constexpr int32_t kUseFrames = 30;
constexpr uint16_t kNoMonster = 0xFFFF;
constexpr float kPointerRadiusStep = 4.0f;

void cursor_move() {
    UnitInfo& info = map_unit_info();
    map_box_move_start(info.cursor_flags, info.cursor, "unit window cursor");
}

// Leaves m.phase alone: it is reached from kFree, whose value 0 is also the base window's menu
// phase.
void open_base(MapState& m, uint8_t base) {
    snd_play(kSoundConfirm);
    BaseWindow& w = map_base_window();
    w.flags |= kWinShown | kBaseOpening;
    map_guard_start("base window opens");
    Minimap& mini = map_minimap();
    if (mini.flags & kWinShown) mini.flags |= kMiniFadeOut;
    w.base = base;
    m.pick_kind = kHoverBase;
    m.pick_index = base;
    m.mode = 2;
    map_window_trace("base window", "opens", base);
}

// Opens the window on a unit of either side and makes the pointer follow it; back() undoes the
// same fields on closing.
void open_unit_window(MapState& m, uint8_t kind, uint8_t index) {
    snd_play(kSoundConfirm);
    m.pick_kind = kind;
    m.pick_index = index;
    m.pointer_flags |= kPointerFollow;
    m.camera_frames = kFollowFrames;
    // Numbers the units from 1 across the sides, because 0 means no focus: kind 1 with index 2
    // gives kMapSlots + 3.
    m.focus_index = uint8_t(kind * kMapSlots + index + 1);
    map_unit_info().flags |= kWinShown | kInfoOpening;
    map_guard_start("unit window opens");
    m.phase = kInfo;
    map_window_trace("unit window", "opens", kind * kMapSlots + index);
}

// A and Y share this pick. On an enemy both open the unit window; on a player's unit Y opens it
// while A starts a move order.
void pick_under_pointer(MapState& m, bool from_y) {
    // With nothing or several things inside the pointer circle the pick is ambiguous, so nothing
    // happens.
    if (m.hover_count != 1) return;
    if (m.hover_kind == kHoverBase) {
        open_base(m, m.hover_index);
        return;
    }
    MapUnit* u = map_unit(m.hover_kind, m.hover_index);
    if (u == nullptr) return;
    if (u->flags & kUnitAtBase) {
        snd_play(kSoundRefused);
        return;
    }
    if (m.hover_kind == kHoverEnemy || from_y) {
        open_unit_window(m, m.hover_kind, m.hover_index);
        return;
    }
    snd_play(kSoundConfirm);
    m.phase = kOrder;
    m.pick_kind = m.hover_kind;
    m.pick_index = m.hover_index;
    map_order_line_set_end(&u->pos);
    // The unit halts as soon as it is picked. Cancelling the order with B does not set it walking
    // again.
    if (u->flags & kUnitMoving) {
        u->flags &= ~kUnitMoving;
        model_anim_play(m.hover_index, kAnimIdle);
    }
}

// Positions 0 and 1 are swapped against the array: position 0 is entry 1, position 1 is entry 0,
// and 2 stays.
bool monster_exists(const MapState& m, uint8_t position) {
    const MapUnit* u = map_unit(m.pick_kind, m.pick_index);
    return u != nullptr && u->unit != nullptr && position <= 2 &&
           u->unit->monster[position == 0 ? 1 : position == 1 ? 0 : 2].id != kNoMonster;
}

// The directions and pages of the unit window: true when one acted.
bool unit_window_moves(MapState& m, UnitInfo& info) {
    const uint32_t p = m.phase;
    // In these phases up and down choose one of three rows; left and right do nothing.
    const bool rows = p == kInfoCards || p == kInfoAbilities || p == kInfoArts;
    const int32_t vertical = repeated(kUp) ? -1 : repeated(kDown) ? 1 : 0;
    if (rows && vertical != 0) {
        snd_play(kSoundMove);
        cursor_move();
        info.row = wrap_step(info.row, vertical, 2);
        return true;
    }
    const int32_t horizontal = repeated(kLeft) ? -1 : repeated(kRight) ? 1 : 0;
    if ((p == kInfoTarget || p == kInfoMonster) && horizontal != 0) {
        snd_play(kSoundMove);
        cursor_move();
        // One step serves two cursors: the monster whose card is used, or the monster it is aimed
        // at.
        uint8_t& v = p == kInfoTarget ? info.target : info.monster;
        v = wrap_step(v, horizontal, 2);
        return true;
    }
    // L wins if both are pressed. Pages wrap over 0 to 2, so L on page 0 goes to page 2.
    if (p == kInfoMonster && (pressed(kL) || pressed(kR))) {
        snd_play(kSoundTurnPage);
        info.page = wrap_step(info.page, pressed(kL) ? -1 : 1, 2);
        return true;
    }
    return false;
}

// Returns true when B did something. In kFree and kInfoUsed it returns false, and the caller goes
// on to try Y and A.
bool back(MapState& m, UnitInfo& info) {
    if (!pressed(kB)) return false;
    switch (m.phase) {
        case kOrder: snd_play(kSoundCancel); m.phase = kFree; return true;
        case kInfo:
            snd_play(kSoundCancel);
            m.phase = kFree;
            // The phase is already free while the flag plays the closing; the three camera fields
            // are released so the pointer can be steered again.
            info.flags |= kInfoClosing;
            map_guard_start("unit window closes");
            m.pointer_flags &= ~kPointerFollow;
            m.camera_frames = 0;
            m.focus_index = 0;
            return true;
        // Puts the monster cursor back on position 1, which is entry 0 of the unit.
        case kInfoMonster: snd_play(kSoundCancel); m.phase = kInfo; info.monster = 1; return true;
        case kInfoCards: case kInfoAbilities: case kInfoArts:
            snd_play(kSoundCancel);
            cursor_move();
            m.phase = kInfoMonster;
            return true;
        case kInfoTarget:
            snd_play(kSoundCancel);
            // Takes back the mark set on the way into target choice, because the card was not
            // spent.
            info.used = 0;
            cursor_move();
            m.phase = kInfoCards;
            return true;
        default: return false;
    }
}

// Stays in the target phase on a refusal, for instance healing a fallen monster, so another target
// can be tried. After a success, the timer starts the wait in kInfoUsed.
void use_card(MapState& m, UnitInfo& info) {
    if (map_item_use(m.pick_index, info.monster, info.row, info.target) == 1) {
        snd_play(kSoundUse);
        cursor_move();
        m.phase = kInfoUsed;
        info.timer = kUseFrames;
    } else {
        snd_play(kSoundRefused);
    }
}

void confirm(MapState& m, UnitInfo& info) {
    switch (m.phase) {
        case kFree:
            // The pick may open a window in which the sticks are no longer copied, so their values
            // are cleared beforehand.
            map_pad_clear();
            pick_under_pointer(m, false);
            break;
        case kOrder:
            snd_play(kSoundConfirm);
            map_unit_order_point(m.pick_index);
            m.phase = kFree;
            break;
        case kInfoMonster: {
            // An enemy's pages can be turned, but A does not enter them.
            if (m.pick_kind != kHoverPlayer) break;
            if (!monster_exists(m, info.monster)) {
                snd_play(kSoundRefused);
                break;
            }
            // Indexed by the page: 0 opens the abilities, 1 the arts, 2 the cards.
            static constexpr uint32_t kPageTo[3] = {kInfoAbilities, kInfoArts, kInfoCards};
            snd_play(kSoundConfirm);
            cursor_move();
            m.phase = kPageTo[info.page < 3 ? info.page : 0];
            break;
        }
        case kInfoCards: {
            // This is where the map-use test is made; map_item_use would not refuse such a card
            // itself.
            if (!map_item_usable(m.pick_index, info.monster, info.row)) {
                snd_play(kSoundRefused);
                break;
            }
            const int32_t cls = map_item_class(m.pick_index, info.monster, info.row);
            // Class 1 needs a target, so the card is spent later by use_card; class 2 treats the
            // whole unit and is spent here. Other classes leave the phase unchanged.
            if (cls == 1) {
                snd_play(kSoundConfirm);
                cursor_move();
                info.used |= 1u << info.row;
                m.phase = kInfoTarget;
            } else if (cls == 2) {
                snd_play(kSoundUse);
                info.used |= 1u << info.row;
                map_item_use(m.pick_index, info.monster, info.row, info.target);
                m.phase = kInfoUsed;
                info.timer = kUseFrames;
            }
            break;
        }
        case kInfoTarget: use_card(m, info); break;
        default: break;
    }
}

// Holding X on the free cursor swings the pointer circle between its smallest
// and its largest radius, so that it can take in several things at once.
void pulse_pointer_circle(MapState& m) {
    float& radius = map_get_pointer().ptr_radius;
    radius += (m.pointer_flags & kPointerShrinking) ? -kPointerRadiusStep : kPointerRadiusStep;
    // The direction flips on passing a limit, not on touching it. The overshoot is clamped, so the
    // circle rests on the limit for that frame and moves back by 4 in the next.
    if (radius < kPointerRadiusMin) {
        radius = kPointerRadiusMin;
        m.pointer_flags &= ~kPointerShrinking;
    } else if (radius > kPointerRadiusMax) {
        radius = kPointerRadiusMax;
        m.pointer_flags |= kPointerShrinking;
    }
}

}  // namespace

// The order sets the priority: directions, B, Y, then A, and the first that acts ends the frame.
// Most phases use few of these buttons, so each helper checks the phase itself.
void map_mode_free_cursor(MapState& m) {
    UnitInfo& info = map_unit_info();
    if (unit_window_moves(m, info)) return;
    // X held does not end the frame's input: the rows after it are still tried.
    if (m.phase == kFree && held(kX)) pulse_pointer_circle(m);
    if (back(m, info)) return;
    // Y ends the input in every phase, even where it does nothing, so an A pressed in the same
    // frame is dropped.
    if (pressed(kY)) {
        if (m.phase == kInfo) {
            snd_play(kSoundConfirm);
            cursor_move();
            m.phase = kInfoMonster;
        } else if (m.phase == kFree) {
            map_pad_clear();
            pick_under_pointer(m, true);
        }
        return;
    }
    if (pressed(kA)) confirm(m, info);
}
