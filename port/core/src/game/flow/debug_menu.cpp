/*
 * Edits the configuration values held in the shared game state and turns button presses on a row
 * into scene pushes, army set-ups, event scripts, sounds and card operations. The update first
 * gives the frame to a running card operation, then to a scene change whose fade has ended;
 * otherwise it moves the cursor or edits the value and hands the row to its action. The draw pass
 * reads the same state back and changes none of it. The pending scene change is carried out here
 * too, so the update also matters to scenes that never show the menu.
 */
#include "port/core/src/game/flow/debug_menu.h"

#include <cstdio>

#include "port/core/src/game/flow/scene.h"
#include <cmath>
#include <cstdio>
#include "game/sbl/video.h"
#include "platform/vi/vi.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/save/card_op.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/battle/battle_scene.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/team/team_scene.h"
#include "port/core/src/game/title/title_scene.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

// The update uses a row number straight as an index into the config arrays of the game state, so
// these must hold at least this many entries.
constexpr int32_t kDebugMenuRows = 16;
constexpr int32_t kDebugMenuRowHeight = 24;
// Row r takes text bank message 5 + r as its label: row 0 is message 5, row 15 is message 20.
constexpr int32_t kDebugMenuLabelFirstMessage = 5;
constexpr int32_t kSoundGroupDebug = 188;
constexpr uint16_t kSoundTest = 0x1000;

}  // namespace

// Digit 0 is the leftmost and max is exclusive. The digit is cut out by its weight, turned by one
// within the radix and put back, and the other digits are kept, with no carry. With value 57, max
// 60, radix 10 and 2 digits, a step down on digit 1 gives 56. A zero radix or a digit past the end
// returns the value unchanged.
uint32_t debug_menu_step_digit(uint32_t value, uint32_t max, uint32_t radix, uint32_t digits, uint32_t digit,
                               int32_t direction) {
    if (radix == 0 || digit >= digits) return value;
    uint32_t weight = 1;
    // The weight is the radix to the power of the places to the right of the digit: for digit 0 of
    // 3 in radix 10 the loop runs twice and gives 100.
    for (uint32_t i = 0; i + 1 + digit < digits; ++i) weight *= radix;
    // With such a max the digit can be nothing but 0. Max 10 shown with 2 digits has weight 10 at
    // digit 0, and the largest value is 9.
    if (max <= weight) return value;
    const uint32_t d = value / weight % radix;
    const uint32_t rest = value - d * weight;
    uint32_t next = direction > 0 ? (d + 1) % radix : (d + radix - 1) % radix;
    // Stepping down from 0 wraps to the highest digit, which may overshoot max. The digit of the
    // largest legal value is taken instead: 07 with max 60 would become 97, top is 59 / 10 = 5,
    // and the result is 57.
    if (direction < 0 && rest + next * weight >= max) {
        const uint32_t top = (max - 1) / weight % radix;
        next = top != 0 ? top : radix - 1;
    }
    const uint32_t stepped = rest + next * weight;
    // A step that reaches max or more leaves the digit at 0: 57 with max 60, stepped up on digit
    // 0, would be 67 and becomes 7.
    return stepped < max ? stepped : rest;
}

// Returns what snprintf returns, the length of the full text even when the buffer cuts it short,
// or -1 for an index outside the table, in which case the buffer is left untouched. Values are
// padded with zeros to the row's digit count: 0x2F in radix 16 with 4 digits gives "002F".
int debug_menu_format_value(int32_t index, size_t size, char* buffer) {
    if (index < 0 || index >= kConfigCount) return -1;
    const GameState& game = game_state();
    const int digits = game.config_digits[index];
    const uint32_t value = game.config[index];
    switch (game.config_radix[index]) {
        case 8: return std::snprintf(buffer, size, "%0*o", digits, value);
        case 10: return std::snprintf(buffer, size, "%0*u", digits, value);
        case 16: return std::snprintf(buffer, size, "%0*X", digits, value);
        // A radix other than 8, 10 or 16 is printed as decimal between question marks, so a bad
        // table entry shows on screen.
        default: return std::snprintf(buffer, size, "?%0*u?", digits, value);
    }
}

// Rebuilds side 0 from nothing: ownership and formations of teams 0 to 9 are cleared first, then
// the teams of the mission's mask are given and built. A nonzero r_held overrides the mask and
// takes all ten teams. The enemy army is built last, after the terrain, time, save flags and side
// 0 are set.
void debug_army_setup(int r_held) {
    battle_set_terrain(kTerrainNone);
    battle_set_terrain_owner(kTerrainNone);
    game_set_time_of_day(0);
    save_set_flags(0);
    for (int32_t team = 0; team < 10; ++team) {
        marshal_set_owned(0, team, 0);
        formation_set(0, team, 57, 0xFFFF, 0xFFFF, 0xFFFF);
    }
    uint32_t mask = mission_get_required();
    if (mask == 0 || r_held) mask = 0xFFFF;
    // Slots are handed out without gaps and do not follow the team number. Mask 0x25 puts teams 0,
    // 2 and 5 in slots 0, 1 and 2.
    int32_t slot = 0;
    for (int32_t team = 0; team < 10; ++team) {
        if (!(mask & (1u << team))) continue;
        start_unit_give(team);
        marshal_set_slot(0, team, slot);
        unit_build_from_formation(0, slot, team, 1);
        ++slot;
    }
    // The slots left over are built with team 10, one past the real teams 0 to 9, so that units of
    // an earlier set-up do not stay in them.
    for (; slot < 8; ++slot) unit_build_from_formation(0, slot, 10, 1);
    save_build_enemy_army();
}

namespace {

// Carries out the change stored in scene_next and scene_step. These are read as arguments before
// scene_change clears the step. The new fade on layer 1 is put on hold, and scene_update lets go
// of it once loading is over, so the new scene is not uncovered early.
void debug_menu_change_step() {
    GameState& game = game_state();
    scene_change(scene_signed_byte(game.scene_next), game.scene_step);
    fade_set_auto_stop(0);
    fade_stop(1);
    fade_start(1, 0, 0, 0, kSceneChangeFadeLength, nullptr);
    fade_set_auto_stop(1);
    fade_set_hold(1, 1);
}

// Runs at the end of a normal menu update even when nothing was pressed. Rows 4, 5 and 7 therefore
// copy their value into the save or game state on each such frame the cursor rests on them, while
// the other rows wait for a button.
void debug_menu_row_action(int32_t row, uint32_t pressed, uint32_t held) {
    GameState& game = game_state();
    const uint32_t value = game.config[row];
    switch (row) {
        case 3:
            if (pressed & kPadButtonA) {
                scene_push(kSceneBattle, 0);
                snd_play(kSoundChoose);
            }
            if (pressed & kPadButtonY) {
                battle_side_set_unit(0, static_cast<int32_t>(value));
                snd_play(kSoundPlain);
            }
            if (pressed & kPadButtonX) {
                battle_side_set_unit(1, static_cast<int32_t>(value));
                snd_play(kSoundPlain);
            }
            break;
        case 4:
            save_set_story(static_cast<int32_t>(value));
            if (pressed & kPadButtonA) {
                // Holding the right trigger with A ignores the mission's required teams and sets
                // up all ten.
                debug_army_setup((held & kPadTriggerR) != 0);
                snd_play(kSoundPlain);
            }
            break;
        case 5:
            save_set_mission(static_cast<int32_t>(value));
            if (pressed & kPadButtonA) {
                debug_army_setup((held & kPadTriggerR) != 0);
                scene_push(kSceneHub, 0);
                snd_play(kSoundChoose);
            }
            break;
        case 6:
            if (pressed & kPadButtonA) {
                debug_army_setup((held & kPadTriggerR) != 0);
                scene_push(kSceneMap, 0);
                snd_play(kSoundChoose);
            }
            break;
        case 7: game_set_time_of_day(static_cast<int32_t>(value)); break;
        case 9:
            // A script that is already running is not restarted.
            if ((pressed & kPadButtonA) && !evt_is_running()) {
                evt_start(static_cast<int32_t>(value));
                snd_play(kSoundChoose);
            }
            break;
        case 11:
        case 12: break;
        case 13:
            if (pressed & kPadButtonY) snd_set_group(0, kSoundGroupDebug, 0);
            if (pressed & kPadButtonA) snd_play(static_cast<uint16_t>(value & 0xFFFF));
            if (pressed & kPadButtonB) snd_play(kSoundTest);
            break;
        case 14:
        case 15:
            if (pressed & kPadButtonA) {
                // This only starts the operation. debug_menu_update steps it on the following
                // frames and ignores the menu while the step returns nonzero.
                card_op_start(row == 14 ? kCardOpLoad : kCardOpSaveFirst);
                snd_play(kSoundChoose);
            }
            break;
        default:  // rows 0, 1, 2, 8 and 10 push the scene of their number
            if (pressed & kPadButtonA) {
                scene_push(row, 0);
                snd_play(kSoundChoose);
            }
            break;
    }
}

}  // namespace

// One kind of edit is handled per frame, in the order row move, stick, digit or value. The repeat
// word drives cursor and edits, while actions use the fresh presses, so holding A does not fire a
// row again and again.
void debug_menu_update() {
    GameState& game = game_state();
    const uint32_t held = static_cast<uint32_t>(pad_button_any(5, 0, 0xFFFFFFFFu));
    const uint32_t pressed = static_cast<uint32_t>(pad_button_any(5, 1, 0xFFFFFFFFu));
    const uint32_t repeat = static_cast<uint32_t>(pad_button_any(5, 2, 0xFFFFFFFFu));
    if (card_op_step() != 0) return;
    // The change waits for the end of the layer 0 fade and also for disc reads in flight, so
    // scene_change does not run with a read pending.
    if (fade_remaining(0) == 0 && !dvd_any_pending()) {
        debug_menu_change_step();
        return;
    }
    int32_t row = game.menu_row;
    if (repeat & (kPadButtonUp | kPadButtonDown | kPadStickUp | kPadStickDown)) {
        // Moving up adds 15 instead of subtracting 1, which keeps the sum positive for the modulo:
        // row 0 goes to 15 and row 5 to 4.
        row = (row + ((repeat & (kPadButtonUp | kPadStickUp)) ? kDebugMenuRows - 1 : 1)) % kDebugMenuRows;
        if (row >= kDebugMenuRows) row = 0;
        game.menu_row = static_cast<uint8_t>(row);
        // The digit cursor is shared by the rows, so it is pulled back onto a shorter value: digit
        // 3 on a row of 2 digits becomes digit 1.
        if (game.config_max[row] != 0 && game.menu_digit >= game.config_digits[row])
            game.menu_digit = static_cast<uint8_t>(game.config_digits[row] - 1);
        snd_play(kSoundCursor);
    } else if (repeat & (kPadStickLeft | kPadStickRight)) {
        if (game.menu_page != 0) snd_play(kSoundPage);
        game.menu_page = 0;
    } else if (game.config_max[row] != 0) {
        const uint32_t max = game.config_max[row];
        // A digit count of 0 is taken as 1, because the cursor moves below divide by it.
        const uint32_t digits = game.config_digits[row] != 0 ? game.config_digits[row] : 1;
        uint32_t& value = game.config[row];
        // The old value and digit are kept so that the cursor sound plays only on a real change; a
        // row with max 1, for example, stays silent when its value is stepped.
        const uint32_t before_value = value;
        const uint8_t before_digit = game.menu_digit;
        if (repeat & kPadButtonLeft) game.menu_digit = static_cast<uint8_t>((game.menu_digit + digits - 1) % digits);
        else if (repeat & kPadButtonRight) game.menu_digit = static_cast<uint8_t>((game.menu_digit + 1) % digits);
        else if (repeat & kPadCStickLeft) value = (value + max - 1) % max;
        else if (repeat & kPadCStickRight) value = (value + 1) % max;
        else if (repeat & (kPadCStickUp | kPadCStickDown))
            value = debug_menu_step_digit(value, max, game.config_radix[row], digits, game.menu_digit,
                                          (repeat & kPadCStickUp) ? 1 : -1);
        if (value != before_value || game.menu_digit != before_digit) snd_play(kSoundCursor);
    }
    // The row is the one after this frame's move, so a press together with a cursor step acts on
    // the new row.
    debug_menu_row_action(row, pressed, held);
}

// Draws on page 0 only. The cursor bars are laid down before the text of their row so that the
// text stays on top.
void debug_menu_draw() {
    const GameState& game = game_state();
    if (game.menu_page != 0) return;
    for (int32_t row = 0; row < kDebugMenuRows; ++row) {
        const int32_t y = kDebugMenuRowHeight * (row + 1);
        const int32_t label = row + kDebugMenuLabelFirstMessage;
        uint16_t codes[64];
        const int32_t glyphs = textbank_get(label, codes, 64);
        // A row without a label message is skipped whole, its value included.
        if (glyphs <= 0) continue;
        const bool editable = game.config_max[row] != 0;
        if (row == game.menu_row) {
            draw_solid_rect(0, y, kDebugMenuRowHeight * glyphs, kDebugMenuRowHeight, nullptr);
            // Values start at x 320 and a digit is taken as 24 units wide, the same as the row
            // height, so digit 2 is marked at x 368.
            if (editable)
                draw_solid_rect(320 + kDebugMenuRowHeight * game.menu_digit, y, kDebugMenuRowHeight,
                                kDebugMenuRowHeight, nullptr);
        }
        text_draw_message_grey(kLoadingAlphaFull, label, 0, static_cast<float>(y));
        if (!editable) continue;
        char text[32];
        debug_menu_format_value(row, sizeof text, text);
        text_printf_draw(kLoadingAlphaFull, 0, "%s", 320.0f, static_cast<float>(y), text);
    }
    card_op_draw();
    cursor_box_draw(-1);
}

