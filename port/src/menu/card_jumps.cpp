/*
 * Moves the card list's cursor by page and end keys, typed numbers, and Z with the main stick. Key
 * presses do not move it directly: card_jumps_on_key records them in g_jumps, and card_jumps_frame
 * applies the queue once the grid is at rest. card_jumps_after_update then compares the list's top
 * row with the one noted by the frame step, so it has to follow that step and the game's own list
 * update. The moves end in set_view, which clamps the position and picks the sound. The overlay
 * and typing calls only report.
 */
#include "port/src/menu/card_jumps.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/start/platform.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/team/team_state.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_state.h"
#include "port/src/online/vso_session.h"
#include "port/src/session/net_cli.h"
#include "port/src/session/replay_hooks.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"

namespace {

constexpr int32_t kQueueLength = 32;
// Six digits keep the number at 999999 or less, well inside int32_t.
constexpr int32_t kDigitsMax = 6;
// One nanosecond under 1.5 seconds. The test uses ">", so a pause of exactly 1.5 seconds already
// confirms the number.
constexpr int64_t kTypingTimeoutNs = 1'499'999'999;
// Shift is not among these bits, so a digit pressed with Shift still counts.
constexpr uint16_t kModifierBlock = 0x0FC0;  // Ctrl, Alt or the system key
// SDL scancodes name the physical key, so these keys are found by their place on the keyboard
// whatever the layout prints there.
constexpr int32_t kScanEnter = 40, kScanEscape = 41, kScanBackspace = 42, kScanKeypadEnter = 88;
constexpr int32_t kScanHome = 74, kScanPageUp = 75, kScanEnd = 77, kScanPageDown = 78;
constexpr int32_t kScanDigit1 = 30, kScanDigit0 = 39, kScanKeypad1 = 89, kScanKeypad0 = 98;
constexpr uint16_t kSoundPage = 0x9004, kSoundCursor = 0x9006, kSoundError = 0x900A;
constexpr uint8_t kNoLayoutFlags = kTeamChallenge | kTeamBackFromBattle;
// Added to the four rows the game has already moved: 4 + 36 = 40 rows.
constexpr int32_t kZPageRows = 36;
constexpr int32_t kPositionShownAbove = 177;
constexpr uint16_t kEmptyPlace = 0xFFFF;
constexpr uint32_t kPadZ = 0x0010;
constexpr int32_t kPadKindHeld = 0, kPadKindPressed = 1, kPadKindRepeat = 2;
constexpr int32_t kNoValue = -1;
constexpr int32_t kAllCursorBoxes = -1;

enum Kind : int32_t { kPage = 0, kFirstLast = 1, kNumber = 2 };

struct Jump {
    int32_t kind, value;
};

struct CardJumps {
    Jump queue[kQueueLength];
    int32_t count;
    // Set by a frame step that reached the queue and cleared by card_jumps_after_update, so stick
    // paging runs at most once for each such step.
    int32_t applied;
    bool typing;
    int32_t number;
    // Counts the typed digits, which the number alone cannot tell: 007 is number 7 with 3 digits,
    // and 0 digits means nothing has been typed yet.
    int32_t digits;
    // Time of the last typing key; the timeout counts from here.
    int64_t key_time;
    // The list's top row after the queue was applied, kept so that a later move by the game can be
    // recognised.
    int32_t first_before;
    // Replaces the real clock while it is not 0.
    int64_t test_clock;
};

CardJumps g_jumps{};

int64_t now_ns() { return g_jumps.test_clock != 0 ? g_jumps.test_clock : static_cast<int64_t>(port_now_ns()); }

const char* sort_name(int32_t key) {
    static const char* const kNames[] = {"No.", "Name No.", "entry", "Level", "HP", "ATK", "DEF", "Energy"};
    return key >= 0 && key < 8 ? kNames[key] : "entry";
}

// Rounds up so that a partly filled row counts: with 5 columns, 11 cards take (11 + 4) / 5 = 3
// rows.
int32_t rows() { return (team_state().list_count + kTeamListColumns - 1) / kTeamListColumns; }
// The highest top row that still fills the window, or 0 when the list is shorter than the window.
int32_t last_first_row() { return std::max(rows() - kTeamListRowsShown, 0); }
int32_t active_key() { return team_state().sort_keys[0]; }

// Jumps wait in the queue until the screen is ready and no cursor box is moving, so they do not
// cut into a running cursor move.
bool grid_settled() {
    return card_jumps_grid_ready() && team_state().readiness >= kTeamReady && !cursor_box_is_moving(kAllCursorBoxes);
}

// The entry's value in the active sort; kNoValue for none. Position keys have no values.
int32_t value_of(uint16_t id, int32_t key) {
    if (id == kEmptyPlace) return kNoValue;
    const int32_t side = team_state().side;
    const MonsterDef* def = monster_def_get(id);
    // Book order comes before the seen test, so a monster not yet seen can still be found by
    // number. The other sorts give no value for it and the search passes it over.
    if (key == 0) return def != nullptr ? def->book_order : kNoValue;
    // The id check also keeps the index into the stats cache in range.
    if (id >= kMonsterIdCount || !monster_is_seen(side, id)) return kNoValue;
    const MonsterStats& s = team_stats_cache()[id];
    switch (key) {
        case 1: return def != nullptr ? def->alpha_order : kNoValue;
        case 3: return s.level;
        case 4: return s.hp;
        case 5: return s.attack;
        case 6: return s.defence;
        // The low four bits are dropped before comparing with the typed number: a stored 0x35
        // counts as 3.
        case 7: return s.energy >> 4;
        default: return kNoValue;
    }
}

// In these sorts the typed number is a place in the list. They are also the keys that sort_name
// calls "entry".
bool by_position(int32_t key) { return key == 2 || key >= 8; }
// HP, ATK, DEF and Energy run from high to low, while Level and the two number sorts rise.
// card_jumps_find turns its comparison round accordingly.
bool descending(int32_t key) { return key >= 4 && key <= 7; }

void set_view(int32_t first, int32_t row, int32_t column) {
    TeamState& st = team_state();
    // Callers may pass positions outside the list; the clamps bring them back before they are
    // stored in the narrow fields.
    first = std::clamp(first, 0, last_first_row());
    row = std::clamp(row, 0, kTeamListRowsShown - 1);
    column = std::clamp(column, 0, kTeamListColumns - 1);
    const bool first_moved = first != st.list_top;
    const bool moved = first_moved || row != st.list_row || column != st.list_col;
    st.list_top = static_cast<uint16_t>(first);
    st.list_row = static_cast<uint8_t>(row);
    st.list_col = static_cast<uint8_t>(column);
    // The page sound marks a change of the top row, the cursor sound a move within the window. A
    // jump to the current place is silent.
    if (moved) snd_play(first_moved ? kSoundPage : kSoundCursor);
}

void select_index(int32_t i) {
    const TeamState& st = team_state();
    const int32_t r = i / kTeamListColumns;
    int32_t first = st.list_top;
    // The window stays put if the row is already on screen. Otherwise the row becomes the top one,
    // as far as the list allows: with 10 rows and 4 shown, row 8 gives top row 6 and cursor row 2.
    if (r < first || r >= first + kTeamListRowsShown) first = std::min(r, last_first_row());
    set_view(first, r - first, i % kTeamListColumns);
}

void page(int32_t dir) {
    const TeamState& st = team_state();
    const int32_t first = std::clamp(st.list_top + kTeamListRowsShown * dir, 0, last_first_row());
    int32_t row = st.list_row;
    // When the window cannot move further, the cursor goes to its first or last filled row
    // instead. A list of 3 rows in a window of 4 puts a page down on row 2, counted from 0.
    if (first == st.list_top) row = dir < 0 ? 0 : std::max(std::min(rows() - first, kTeamListRowsShown), 1) - 1;
    set_view(first, row, st.list_col);
}

void apply(const Jump& j) {
    const int32_t length = team_state().list_count;
    if (j.kind == kPage) page(j.value < 0 ? -1 : 1);
    else if (j.kind == kFirstLast) select_index(j.value ? length - 1 : 0);
    else if (card_jumps_go_to(j.value) < 0) snd_play(kSoundError);
}

void queue(int32_t kind, int32_t value) {
    // Jumps beyond the queue's length are dropped; those already waiting stay.
    if (g_jumps.count < kQueueLength) g_jumps.queue[g_jumps.count++] = Jump{kind, value};
}

// Ends the typing but leaves queued jumps alone.
void cancel() {
    g_jumps.typing = false;
    g_jumps.number = g_jumps.digits = 0;
}

void confirm() {
    // The number is queued and not applied here, because the grid may still be moving. With every
    // digit erased, confirming just closes the prompt.
    if (g_jumps.typing && g_jumps.digits > 0) queue(kNumber, g_jumps.number);
    cancel();
}

bool key_named(const char* setting, int32_t scancode) {
    const char* name = settings_get_string(setting);
    // An empty setting means no key is bound and must not match.
    return name != nullptr && name[0] != '\0' && SDL_GetScancodeFromName(name) == scancode;
}

// A key that a pad slot, the menu, fast forward or the flight recorder owns.
bool owned_elsewhere(int32_t scancode) {
    for (int32_t slot = 0; slot < kInputSlotCount; ++slot)
        if (const char* setting = input_key_setting(slot); setting && key_named(setting, scancode)) return true;
    return key_named("menu.toggle_key", scancode) || key_named("ff.key", scancode) ||
           key_named("dev.flight_key", scancode);
}

int32_t digit_of(int32_t scancode) {
    // On both digit blocks the 0 key follows the 9, so 1 to 9 are computed from the block's start
    // and 0 is a case of its own.
    if (scancode >= kScanDigit1 && scancode < kScanDigit0) return scancode - kScanDigit1 + 1;
    if (scancode == kScanDigit0 || scancode == kScanKeypad0) return 0;
    if (scancode >= kScanKeypad1 && scancode < kScanKeypad0) return scancode - kScanKeypad1 + 1;
    return -1;
}

// Z with the main stick, from pad 0's words of this tick.
void z_paging() {
    const PadState& pad = pad_state(0);
    // Sideways uses the pressed word, so one push acts once; up and down use the repeat word, so
    // they can act again while the stick is held.
    card_jumps_stick_paging(static_cast<int32_t>(pad_button(0, kPadKindHeld, kPadZ)),
                            static_cast<int32_t>(pad_button(0, kPadKindPressed, kPadStickLeft | kPadStickRight)),
                            static_cast<int32_t>(pad_button(0, kPadKindRepeat, kPadStickUp | kPadStickDown)),
                            pad.stick_x, pad.stick_y, g_jumps.first_before);
}

}  // namespace

int card_jumps_enabled() {
    // A jump writes the list position directly and not through pad input. A lockstep, VSO or
    // replay session switches the feature off.
    return settings_get_int("input.card_jumps") != 0 && !net_lockstep_active() && !vso_active() && !replay_active()
               ? 1
               : 0;
}

int card_jumps_grid_ready() {
    const int32_t scene = game_current_scene();
    const TeamState& st = team_state();
    // The grid is ruled out only when both flags are set together; either one alone still passes.
    // The count test lets the code behind it rely on at least one card.
    return (scene == kSceneTeam || scene == kSceneChallenge) && (st.flags & kNoLayoutFlags) != kNoLayoutFlags &&
                   st.mode == kTeamMonsterList && st.list_count > 0
               ? 1
               : 0;
}

void card_jumps_on_event(const PlatformEvent* event) {
    if (event == nullptr || event->type != kPlatformEventSDL) return;
    SDL_Event e;
    // Copied out because the payload is raw storage: reading it through a cast pointer could break
    // alignment and aliasing rules.
    std::memcpy(&e, event->payload, sizeof e);
    if (e.type != SDL_EVENT_KEY_DOWN) return;
    // While the menu is open, a key is being rebound or a text field has the input, the key
    // belongs there and must not also move the list.
    if (!card_jumps_enabled() || !card_jumps_grid_ready() || menu::menu_is_open() || menu_rebinding_active() ||
        menu_ui_wants_text_input())
        return;
    card_jumps_on_key(e.key.scancode, e.key.repeat ? 1 : 0, e.key.mod);
}

void card_jumps_on_key(int32_t scancode, int repeat, uint16_t modifiers) {
    if (modifiers & kModifierBlock) return;
    // An open prompt takes Enter, Escape and Backspace before the ownership test, so they edit the
    // number even when a pad slot uses the same key.
    if (g_jumps.typing) {
        if ((scancode == kScanEnter || scancode == kScanKeypadEnter) && !repeat) return confirm();
        if (scancode == kScanEscape) return cancel();
        if (scancode == kScanBackspace) {
            // Erases the last digit: 123 becomes 12. With none left the prompt stays open and its
            // timeout starts again.
            if (g_jumps.digits > 0) g_jumps.number /= 10, --g_jumps.digits;
            g_jumps.key_time = now_ns();
            return;
        }
    }
    if (owned_elsewhere(scancode)) return;
    const int32_t digit = digit_of(scancode);
    if (digit < 0) {
        // The page keys accept key repeat, Home and End do not. None of the four closes an open
        // prompt.
        if (scancode == kScanHome && !repeat) queue(kFirstLast, 0);
        else if (scancode == kScanEnd && !repeat) queue(kFirstLast, 1);
        else if (scancode == kScanPageUp) queue(kPage, -1);
        else if (scancode == kScanPageDown) queue(kPage, 1);
        return;
    }
    if (repeat) return;
    if (!g_jumps.typing) {
        g_jumps.typing = true;
        g_jumps.number = digit;
        g_jumps.digits = 1;
    } else if (g_jumps.digits < kDigitsMax) {
        g_jumps.number = g_jumps.number * 10 + digit;
        ++g_jumps.digits;
    }
    g_jumps.key_time = now_ns();
}

void card_jumps_frame(int32_t) {
    // Cleared before the early returns, so a frame that applies nothing also gets no stick paging.
    g_jumps.applied = 0;
    if (!card_jumps_enabled() || !card_jumps_grid_ready()) {
        // Off the grid, waiting jumps and a half-typed number are discarded and cannot take effect
        // on a later visit.
        g_jumps.count = 0;
        cancel();
        return;
    }
    if (menu::menu_is_open()) {
        // Moving the key time along holds the timeout back, so a number is not confirmed behind
        // the open menu.
        g_jumps.key_time = now_ns();
        return;
    }
    // Comes before the settled test: a number that times out during a cursor move is queued and
    // applied once the grid is at rest.
    if (g_jumps.typing && now_ns() - g_jumps.key_time > kTypingTimeoutNs) confirm();
    if (!grid_settled()) return;
    for (int32_t i = 0; i < g_jumps.count; ++i) apply(g_jumps.queue[i]);
    g_jumps.count = 0;
    g_jumps.applied = 1;
    // Must be read after the queue has run, otherwise a jump of our own would look like a page
    // made by the game.
    g_jumps.first_before = team_state().list_top;
}

void card_jumps_after_update() {
    if (!g_jumps.applied) return;
    g_jumps.applied = 0;
    // Checked again because the update since the frame step may have left the list.
    if (card_jumps_enabled() && card_jumps_grid_ready()) z_paging();
}

void card_jumps_overlay(CardJumpsOverlay* out) {
    *out = CardJumpsOverlay{};
    if (!card_jumps_grid_ready()) return;
    const TeamState& st = team_state();
    if (g_jumps.typing && card_jumps_enabled()) {
        out->show_prompt = 1;
        if (g_jumps.digits > 0)
            std::snprintf(out->text, sizeof out->text, "Go to %s: %d_", sort_name(active_key()), g_jumps.number);
        else
            std::snprintf(out->text, sizeof out->text, "Go to %s: _", sort_name(active_key()));
    }
    if (st.list_count > kPositionShownAbove && st.readiness >= kTeamReady) {
        // The index is capped at the last card and then counted from 1: in a list of 200, index
        // 199 shows as 200, and so does a cursor in the empty part of the last row.
        out->show_position = 1;
        out->position =
            std::min((st.list_top + st.list_row) * kTeamListColumns + st.list_col, st.list_count - 1) + 1;
        out->total = st.list_count;
    }
}

int32_t card_jumps_find(int32_t number) {
    const int32_t length = team_state().list_count;
    const int32_t key = active_key();
    if (length <= 0) return -1;
    // Places count from 1: number 1 is index 0, and a number past the end gives the last card.
    if (by_position(key)) return std::clamp(number - 1, 0, length - 1);
    const uint16_t* list = team_monster_list();
    int32_t last_with_value = -1;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t v = value_of(list[i], key);
        if (v == kNoValue) continue;
        last_with_value = i;
        // Takes the first card that reaches the number, which relies on the list being sorted.
        // Levels 3, 5, 9 with 6 typed give index 2; HP 90, 70, 40 with 60 typed also gives index
        // 2.
        if (descending(key) ? v <= number : v >= number) return i;
    }
    // No card reached the number, so the last one with a value is the nearest. Still -1 if no card
    // has a value, which apply answers with the error sound.
    return last_with_value;
}

int32_t card_jumps_go_to(int32_t number) {
    const int32_t index = card_jumps_find(number);
    if (index >= 0) select_index(index);
    return index;
}

// Left and right go to the ends; the game's own page of four rows up or down
// becomes ten pages.
void card_jumps_stick_paging(int32_t held, int32_t pressed, int32_t repeat, int32_t stick_x, int32_t stick_y,
                             int32_t first_before) {
    if (!(static_cast<uint32_t>(held) & kPadZ)) return;
    const uint32_t sideways = static_cast<uint32_t>(pressed) & (kPadStickLeft | kPadStickRight);
    // The stick must lean further sideways than up or down. An exact diagonal does not jump to an
    // end.
    if (sideways && std::abs(stick_y) < std::abs(stick_x)) {
        select_index(sideways & kPadStickLeft ? 0 : team_state().list_count - 1);
        return;
    }
    const TeamState& st = team_state();
    const uint32_t vertical = static_cast<uint32_t>(repeat);
    // Shows whether the game itself paged in this step, and which way. Without such a move nothing
    // is added; with a top row of 20 before and 24 after, the list goes on to 24 + 36 = 60 if it
    // is long enough.
    const int32_t moved = st.list_top - first_before;
    if ((vertical & kPadStickUp) && moved < 0)
        set_view(std::max(st.list_top - kZPageRows, 0), st.list_row, st.list_col);
    else if ((vertical & kPadStickDown) && moved > 0)
        set_view(std::min(st.list_top + kZPageRows, last_first_row()), st.list_row, st.list_col);
}

// A direction of 0 counts as forward.
void card_jumps_page(int dir) { page(dir < 0 ? -1 : 1); }
void card_jumps_first_last(int last) { select_index(last ? team_state().list_count - 1 : 0); }
void card_jumps_set_clock(int64_t ns) { g_jumps.test_clock = ns; }
// Also drops a test clock, so the real time applies again.
void card_jumps_reset() { g_jumps = CardJumps{}; }

void card_jumps_typing(int* typing, int* number) {
    *typing = g_jumps.typing ? 1 : 0;
    *number = g_jumps.typing && g_jumps.digits > 0 ? g_jumps.number : -1;
}
