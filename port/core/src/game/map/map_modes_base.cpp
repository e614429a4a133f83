// Map mode 2: the base window's five commands (sortie, build, armoury refill,
// shop, hospital). Only flags and phases change here; the HUD pass pays.
#include "port/core/src/game/map/map_base_window.h"
#include "port/core/src/game/map/map_draw.h"
#include "port/core/src/game/map/map_pad_input.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/sound_if.h"

using namespace map_input;

namespace {

// The tens digit is the command and the units digit its step, with 9 as the finished step that
// waits for A. kMenu is 0 like the free cursor's first phase, which lets the window hand over the
// mode without touching the phase.
enum Phase : uint32_t {
    kMenu = 0, kSortieUnit = 10, kSortieTarget = 11, kBuildChoose = 20, kBuildConfirm = 22, kBuildDone = 29,
    kRefillUnit = 30, kRefillMonster = 31, kRefillCards = 32, kRefillConfirm = 33, kRefillDone = 39,
    kShopCards = 40, kShopConfirm = 41, kShopDone = 49, kHealUnit = 50, kHealMonsters = 51, kHealConfirm = 52,
    kHealDone = 59,
};
// Indexed by w.kind, so the order here has to match the order of the commands in the menu.
constexpr uint32_t kCommandPhase[5] = {kSortieUnit, kBuildChoose, kRefillUnit, kShopCards, kHealUnit};
constexpr uint8_t kLastCommand = 4, kLastFacilityKind = 6;

// Restarts the command window's fade from zero; called on most phase changes.
void menu_reset(BaseWindow& w) { w.cmd_alpha = 0; }

void cursor_move(BaseWindow& w) { map_box_move_start(w.cursor_flags, w.cursor, "base window cursor"); }

// Gives -1 for an empty garrison.
int32_t last_slot(const MapBase& b) { return int32_t(b.garrison_count) - 1; }

// Phases that choose a garrisoned unit from a grid four slots wide.
bool grid_phase(uint32_t p) { return p == kSortieUnit || p == kRefillUnit || p == kHealUnit; }

// The check that A and X share before a row gets its mark.
bool mark_allowed(uint32_t phase, const BaseWindow& w) {
    // Expects one of the three marking phases; whatever is neither refill nor shop is checked as
    // healing.
    if (phase == kRefillCards) return base_refill_allowed(w.sub);
    if (phase == kShopCards) return base_card_allowed(w.sub);
    return base_heal_allowed(w.mmon);
}

// The bit number in w.picks: a monster's position when healing, a card row otherwise.
uint8_t mark_row(uint32_t phase, const BaseWindow& w) { return phase == kHealMonsters ? w.mmon : w.sub; }

// Returns true when a direction was taken, which ends the window's input for the frame. Vertical
// wins over horizontal when both are held.
bool moves(const MapState& m, BaseWindow& w, const MapBase& b) {
    const uint32_t p = m.phase;
    const int32_t vertical = repeated(kUp) ? -1 : repeated(kDown) ? 1 : 0;
    const int32_t horizontal = repeated(kLeft) ? -1 : repeated(kRight) ? 1 : 0;
    if (vertical != 0) {
        if (p == kMenu && b.owner == 0) w.kind = wrap_step(w.kind, vertical, kLastCommand);
        else if (grid_phase(p)) {
            // Up and down do not wrap, and down needs an occupied slot below: with six units (last
            // slot 5), slot 1 goes to 5 but slot 2 stays, since 6 is past the end.
            if (vertical < 0 && w.slot >= 4) w.slot = uint8_t(w.slot - 4);
            if (vertical > 0 && w.slot <= 3 && w.slot + 4 <= last_slot(b)) w.slot = uint8_t(w.slot + 4);
        } else if (p == kBuildChoose) w.slot = wrap_step(w.slot, vertical, kLastFacilityKind);
        else if (p == kRefillCards || p == kShopCards) w.sub = wrap_step(w.sub, vertical, 2);
        else return false;
    } else if (horizontal != 0) {
        // Sideways the grid is one ring over the garrison: right from slot 3 goes to 4, and right
        // from the last slot goes to 0.
        if (grid_phase(p)) w.slot = wrap_step(w.slot, horizontal, last_slot(b));
        else if (p == kRefillMonster || p == kHealMonsters) w.mmon = wrap_step(w.mmon, horizontal, 2);
        else if (p == kBuildChoose) w.sub = wrap_step(w.sub, horizontal, 1);
        else return false;
    } else {
        return false;
    }
    snd_play(kSoundMove);
    cursor_move(w);
    return true;
}

// A's half of the state machine. Payment is requested by setting kBasePay on the step into a
// finished phase, so it is raised once per confirmation however long that phase lasts.
void confirm(MapState& m, BaseWindow& w, const MapBase& b) {
    switch (m.phase) {
        case kMenu:
            if (!base_command_available(w.kind)) {
                snd_play(kSoundRefused);
                return;
            }
            snd_play(kSoundConfirm);
            menu_reset(w);
            w.flags |= kBaseLayout;
            // An out-of-range kind falls back to the first command instead of reading past the
            // table.
            m.phase = kCommandPhase[w.kind <= kLastCommand ? w.kind : 0];
            return;
        case kSortieUnit: {
            // The slot is checked before it indexes the garrison; an empty slot ignores A without
            // a sound.
            if (w.slot >= kMapSlots || b.garrison[w.slot] == kMapNone) return;
            MapUnit* u = map_unit(b.owner, b.garrison[w.slot]);
            // Drops an earlier sortie order while a new target is being chosen.
            if (u != nullptr) u->flags &= ~kUnitSortie;
            snd_play(kSoundConfirm);
            menu_reset(w);
            map_order_line_set_end(&b.pos);
            m.phase = kSortieTarget;
            return;
        }
        case kSortieTarget:
            // The garrison is read again, since the unit was picked in an earlier frame. With or
            // without an order, the phase returns to the unit choice.
            if (w.slot < kMapSlots && b.garrison[w.slot] != kMapNone) {
                snd_play(kSoundConfirm);
                map_unit_order_point(b.garrison[w.slot]);
            }
            // Outside kSortieTarget the base window gets no new analog values, so a stick still
            // tilted here would keep its last value unless cleared.
            map_pad_clear();
            m.phase = kSortieUnit;
            return;
        case kBuildChoose:
            if (!base_build_allowed()) {
                snd_play(kSoundRefused);
                return;
            }
            snd_play(kSoundConfirm);
            menu_reset(w);
            m.phase = kBuildConfirm;
            return;
        case kBuildConfirm: snd_play(kSoundBuilt); menu_reset(w); w.flags |= kBasePay; m.phase = kBuildDone; return;
        case kBuildDone: snd_play(kSoundCancel); w.flags |= kBaseLayout; menu_reset(w); m.phase = kMenu; return;
        // These three steps just go one level deeper: 30 to 31, 31 to 32, 50 to 51.
        case kRefillUnit: case kRefillMonster: case kHealUnit:
            snd_play(kSoundConfirm);
            menu_reset(w);
            cursor_move(w);
            m.phase = m.phase == kRefillUnit ? kRefillMonster : m.phase == kRefillMonster ? kRefillCards : kHealMonsters;
            return;
        case kRefillCards: case kShopCards: case kHealMonsters: {
            const uint8_t row = mark_row(m.phase, w);
            // A row that is already marked is not checked again; only a new mark has to be
            // allowed.
            if ((w.picks & (1u << row)) == 0 && !mark_allowed(m.phase, w)) {
                snd_play(kSoundRefused);
                return;
            }
            snd_play(kSoundConfirm);
            // A also marks the row under the cursor, so the confirmation has at least one pick:
            // picks 0b001 with the cursor on row 2 becomes 0b101.
            w.picks |= 1u << row;
            menu_reset(w);
            if (m.phase == kShopCards) cursor_move(w);
            m.phase = m.phase == kRefillCards ? kRefillConfirm : m.phase == kShopCards ? kShopConfirm : kHealConfirm;
            return;
        }
        case kRefillConfirm: snd_play(kSoundRefill); menu_reset(w); w.flags |= kBasePay; m.phase = kRefillDone; return;
        case kShopConfirm: snd_play(kSoundCards); menu_reset(w); w.flags |= kBasePay; m.phase = kShopDone; return;
        case kHealConfirm: snd_play(kSoundUse); menu_reset(w); w.flags |= kBasePay; m.phase = kHealDone; return;
        case kRefillDone: case kHealDone:
            snd_play(kSoundCancel);
            // Only the hospital's way back fades the menu in again; after a refill it shows at once.
            if (m.phase == kHealDone) menu_reset(w);
            w.picks = 0;
            w.flags |= kBaseLayout;
            m.phase = kMenu;
            return;
        // Leads back to the card list rather than the menu, and leaves w.picks as it is while
        // asking for delivery.
        case kShopDone:
            snd_play(kSoundCancel);
            menu_reset(w);
            w.flags |= kBaseLayout | kBaseDeliver;
            m.phase = kShopCards;
            return;
        default: return;
    }
}

// B in the four "done" phases does nothing: only A leaves them.
void back(MapState& m, BaseWindow& w) {
    const uint32_t p = m.phase;
    if (p == kBuildDone || p == kRefillDone || p == kShopDone || p == kHealDone) return;
    snd_play(kSoundCancel);
    switch (p) {
        case kMenu:
            // The mode goes back to the free cursor at once, while the flag lets the window play
            // its closing. Phase 0 carries over as the free cursor's idle phase.
            w.flags |= kBaseClosing;
            m.mode = kMapModeIdle;
            map_guard_start("base window closes");
            return;
        case kSortieUnit: case kBuildChoose: case kRefillUnit: case kHealUnit:
            menu_reset(w);
            w.flags |= kBaseLayout;
            m.phase = kMenu;
            return;
        case kSortieTarget:
            menu_reset(w);
            // Stops the sticks from holding their last value, as when a target is confirmed.
            map_pad_clear();
            w.flags |= kBaseLayout;
            m.phase = kSortieUnit;
            return;
        case kBuildConfirm: menu_reset(w); m.phase = kBuildChoose; return;
        case kRefillMonster: menu_reset(w); cursor_move(w); m.phase = kRefillUnit; return;
        case kRefillConfirm: menu_reset(w); cursor_move(w); m.phase = kRefillCards; return;
        // Drops the marks, whereas backing out of the refill or heal confirmation keeps them for
        // further editing.
        case kShopConfirm: menu_reset(w); cursor_move(w); w.picks = 0; m.phase = kShopCards; return;
        case kHealConfirm: menu_reset(w); m.phase = kHealMonsters; return;
        case kRefillCards: case kHealMonsters:
            menu_reset(w);
            w.picks = 0;
            cursor_move(w);
            m.phase = p == kRefillCards ? kRefillMonster : kHealUnit;
            return;
        case kShopCards: menu_reset(w); w.picks = 0; w.flags |= kBaseLayout; m.phase = kMenu; return;
        default: return;
    }
}

}  // namespace

// X toggles the mark on the current row. It is called after the window's own handler, so it sees
// the phase that A or B may have just set.
void map_mode_base_marks(MapState& m) {
    if (m.mode != 2 || !pressed(kX)) return;
    if (m.phase != kRefillCards && m.phase != kShopCards && m.phase != kHealMonsters) return;
    BaseWindow& w = map_base_window();
    const uint32_t bit = 1u << mark_row(m.phase, w);
    if (w.picks & bit) {
        // Removing a mark needs no check: picks 0b011 with row 1 becomes 0b001.
        w.picks &= ~bit;
        snd_play(kSoundToggle);
    } else if (mark_allowed(m.phase, w)) {
        w.picks |= bit;
        snd_play(kSoundToggle);
    } else {
        snd_play(kSoundRefused);
    }
}

// Directions come first, then A, then B, and one of them acts per frame. w.base must name an
// existing base, as the result is dereferenced directly.
void map_mode_base_window(MapState& m) {
    BaseWindow& w = map_base_window();
    const MapBase& b = *map_base_get(w.base);
    const bool own = b.owner == 0;
    // In a base the player does not own, directions and A are ignored and B alone works.
    if (own && moves(m, w, b)) return;
    if (pressed(kA)) {
        if (own) confirm(m, w, b);
    } else if (pressed(kB)) {
        if (own || m.phase == kMenu) back(m, w);
        else {
            // A base lost while a command was open: B closes it as from the menu.
            m.phase = kMenu;
            back(m, w);
        }
    }
}
