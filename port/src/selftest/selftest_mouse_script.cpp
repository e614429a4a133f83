// Three of the mouse group's sub-steps: the side buttons and the battle camera,
// the mouse items of input scripts, and the mouse settings in the settings file
// (defaults, round trip, live effect on the game side, and the command-line
// override of mouse.enabled).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/input/pad.h"
#include "port/src/display/display.h"
#include "port/src/input/input.h"
#include "port/src/input/input_script.h"
#include "port/src/input/mouse_play.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_file_lines.h"
#include "port/src/selftest/selftest_mouse.h"
#include "port/src/settings/settings.h"
#include "port/src/system/file_helpers.h"

namespace {

// Bits of PadStatus.buttons. The checks mask the word with a group of these before comparing, so
// (kA | kB | kX | kStart) == kX also proves that A, B and START stay up.
constexpr uint16_t kA = 0x0100, kB = 0x0200, kX = 0x0400, kY = 0x0800, kStart = 0x1000, kZ = 0x0010;
constexpr uint16_t kDLeft = 0x0001, kDRight = 0x0002, kDDown = 0x0004, kDUp = 0x0008;
constexpr uint16_t kDPad = kDLeft | kDRight | kDDown | kDUp;
constexpr int32_t kLeftButton = 1, kMiddleButton = 2, kRightButton = 3, kSide1 = 4, kSide2 = 5;
constexpr int8_t kFullStick = 127;
// The distance of one drag step as the checks expect it: a twentieth of the window width, but at
// least 32 pixels. A window 1280 wide gives 64; below 640 the minimum takes over.
constexpr float kDragShare = 0.05f, kDragMinPx = 32.0f;
constexpr size_t kErrorBytes = 160;
constexpr uint8_t kWheelZoomTrigger = 180;
constexpr int32_t kScriptFrames = 10;

// Reads one tick of the pad with every context field at its default except the wheel zoom, for the
// checks that need no battle screen.
PadStatus pad_read(int32_t frame, int32_t wheel_zoom = 0) {
    MousePadContext ctx{};
    ctx.wheel_zoom = wheel_zoom;
    return selftest_mouse_pad_with(frame, ctx);
}

// The contexts of the battle screens.
struct BattleContexts {
    // Each context differs from plain only in the fields set below, so a different pad result can
    // be put down to them. The command menu pans on both axes, target only sideways.
    MousePadContext plain{}, override_right{}, wheel{}, command_menu{}, target{};
    BattleContexts() {
        override_right.right_buttons = kZ;
        wheel.wheel_stick = 1;
        command_menu.pan_x = command_menu.pan_y = 1;
        target.pan_x = 1;
    }
};

// 0 when the script is accepted, -1 when it is refused; the error text is dropped, as the checks
// only need the answer.
int parse(const char* text) {
    char error[kErrorBytes];
    return input_script_parse(text, error, sizeof error);
}

void set(const char* key, const char* text) { selftest_mouse_set(key, text); }

// A key without a choice name counts as no match, so the check fails instead of handing strcmp a
// null pointer.
bool is(const char* key, const char* choice) {
    const char* name = settings_get_choice_name(key);
    return name != nullptr && std::strcmp(name, choice) == 0;
}

}  // namespace

// Each block injects mouse events, reads the pad tick by tick and compares the result. The layer
// carries state from one tick to the next, so a block has to put its buttons and settings back
// before the next one starts.
void selftest_mouse_side_battle(SelftestReporter& r) {
    const BattleContexts c;
    int32_t frame = 1000;
    // Every read takes a new frame number and so stands for a tick of its own. Reads whose result
    // is thrown away still count: they move the timing on for the check that follows.
    auto read = [&](const MousePadContext& ctx) { return selftest_mouse_pad_with(frame++, ctx); };
    auto press = [&](int32_t button, const MousePadContext& ctx) {
        mouse_inject_button(button, 1);
        return read(ctx);
    };
    // The read after letting go gives the layer a tick with the button up, so that the next press
    // is a new one.
    auto release = [&](int32_t button, const MousePadContext& ctx) {
        mouse_inject_button(button, 0);
        read(ctx);
    };

    mouse_reset();
    mouse_inject_move_permille(500, 500);
    r.check((press(kSide1, c.plain).buttons & (kA | kB | kX | kStart)) == kX, "side button 1 is X by default");
    release(kSide1, c.plain);
    r.check((press(kSide2, c.plain).buttons & (kA | kB | kX | kStart)) == kStart, "side button 2 is START by default (pause)");
    release(kSide2, c.plain);
    set("mouse.x2", "none");
    r.check(!(press(kSide2, c.plain).buttons & kStart), "mouse.x2 = none presses nothing");
    release(kSide2, c.plain);
    settings_reset("mouse.x2");
    set("mouse.x1", "a");
    r.check((press(kSide1, c.plain).buttons & (kA | kX)) == kA, "mouse.x1 = a: the first side button presses A");
    release(kSide1, c.plain);
    settings_reset("mouse.x1");
    input_bind_slot(2, false, "Mouse4");
    press(kSide1, c.plain);
    uint16_t own = 0;
    int8_t cx, cy;
    uint8_t tl, tr;
    // Asks the mouse layer for its own buttons instead of using the pad that press returned,
    // because that pad could also carry what the Controls binding presses.
    mouse_pad_state(&own, &cx, &cy, &tl, &tr);
    r.check(!(own & kX), "a side button that is bound in the Controls table is not also pressed by this layer");
    release(kSide1, c.plain);
    input_reset_settings();
    r.check((press(kRightButton, c.override_right).buttons & (kB | kZ)) == kZ, "right_bits: a right click presses Z instead of B");
    release(kRightButton, c.override_right);
    r.check((press(kRightButton, c.plain).buttons & (kB | kZ)) == kB, "and elsewhere B as before");
    release(kRightButton, c.plain);
    mouse_reset();

    // One notch is worth 24 units and a tick uses up to 4, so the stick stays at full travel for
    // 24 / 4 = 6 ticks: this read and the five in the loop. The seventh must be 0.
    mouse_inject_wheel(1);
    PadStatus s = read(c.wheel);
    r.check(s.stick_y == kFullStick && s.stick_x == 0,
            "battle camera: a wheel notch up is the main stick up at full travel (raw 127)");
    bool held = true;
    // The read stands left of && so that it runs on each pass; the other way round, one failure
    // would skip the remaining ticks and upset the count for the next check.
    for (int i = 0; i < 5; ++i) held = read(c.wheel).stick_y == kFullStick && held;
    r.check(held, "for six ticks (24 depth units at 4 a tick)");
    r.check(read(c.wheel).stick_y == 0, "and then nothing");
    mouse_inject_wheel(-1);
    r.check(read(c.wheel).stick_y == -kFullStick, "a notch down is the stick down");
    // Uses up the five ticks left of the downward notch and one more, so the quarter notch starts
    // with nothing pending.
    for (int i = 0; i < 6; ++i) read(c.wheel);
    // A quarter of 24 is 6 units: 4 go in the first tick at full travel, the remaining 2 in the
    // second at a smaller one.
    mouse_inject_wheel(0.25f);
    r.check(read(c.wheel).stick_y == kFullStick, "a quarter of a notch: the first tick takes 4 units");
    r.check(read(c.wheel).stick_y == 71, "and the second the remaining 2 (a raw 71 is a stick of 36)");
    // The two notches arrive while the plain context is read. They must be dropped there, which
    // the next read in the wheel context proves.
    mouse_inject_wheel(2);
    r.check(read(c.plain).stick_y == 0, "outside the command menu the wheel does not touch the stick");
    r.check(read(c.wheel).stick_y == 0, "and it is not saved up for later");
    set("mouse.battle_camera", "false");
    mouse_inject_wheel(1);
    r.check(read(c.wheel).stick_y == 0, "mouse.battle_camera = false: no zoom");
    settings_reset("mouse.battle_camera");
    // Both start at 1, so a 0 afterwards can only have been written by the call.
    int8_t peek_x = 1, peek_y = 1;
    mouse_pad_stick(&peek_x, &peek_y);
    r.check(peek_x == 0 && peek_y == 0, "(the peek of the stick part is empty again)");

    mouse_reset();
    float w = 0, h = 0;
    mouse_get_window_size(&w, &h);
    const float d = std::max(kDragShare * w, kDragMinPx);
    // The reset drops what an earlier drag left over. The pointer is placed before the press
    // because the drag is measured from where the button went down.
    auto middle_drag_from = [&](float x, float y, const MousePadContext& ctx) {
        mouse_reset();
        mouse_inject_move_window(x, y);
        press(kMiddleButton, ctx);
    };
    auto dpad_after_move = [&](float x, float y, const MousePadContext& ctx) {
        mouse_inject_move_window(x, y);
        return static_cast<uint16_t>(read(ctx).buttons & kDPad);
    };
    middle_drag_from(300, 300, c.command_menu);
    // The move goes 5 pixels past one step distance: enough for one step, with too little left
    // over for a second.
    r.check(dpad_after_move(305 + d, 300, c.command_menu) == kDRight, "battle camera: a drag to the right steps right (D-pad right)");
    r.check(!(read(c.command_menu).buttons & kDPad), "once, and a tick of release");
    middle_drag_from(600, 300, c.command_menu);
    // 3.5 step distances hold three whole steps. With d = 64 the pointer moves 224 pixels, the
    // steps use 192, and the last 32 are too few for another.
    mouse_inject_move_window(600 - 3.5f * d, 300);
    uint16_t lefts[8];
    // Eight ticks are read although three steps and their releases fill only six; the last two
    // would show a fourth step.
    for (uint16_t& b : lefts) b = static_cast<uint16_t>(read(c.command_menu).buttons & kDPad);
    r.check(lefts[0] == kDLeft && lefts[1] == 0 && lefts[2] == kDLeft && lefts[3] == 0 && lefts[4] == kDLeft &&
                lefts[5] == 0 && lefts[6] == 0 && lefts[7] == 0,
            "battle camera: a long drag to the left steps left again and again, a tick of release between (three steps)");
    middle_drag_from(300, 300, c.command_menu);
    r.check(dpad_after_move(300, 305 + d, c.command_menu) == kDDown, "a drag down steps down");
    // Uses up the tick of release that follows a step. Without it the upward step would fall into
    // that gap and the next check would see no button.
    read(c.command_menu);
    r.check(dpad_after_move(300, 300, c.command_menu) == kDUp, "a drag up steps up");
    read(c.command_menu);
    // Both axes are past the step distance (2 d across, 1.2 d down), so the check really tests
    // which of them is chosen.
    r.check(dpad_after_move(300 + 2 * d, 300 + 1.2f * d, c.command_menu) == kDRight,
            "a diagonal drag takes the longer axis first");
    release(kMiddleButton, c.command_menu);
    read(c.command_menu);
    middle_drag_from(300, 300, c.target);
    r.check(dpad_after_move(300, 305 + d, c.target) == 0,
            "while a target is chosen only the sideways drag steps (no vertical step)");
    // The pointer stays low while it moves sideways, so this also shows that the vertical distance
    // still waiting does not get in the way.
    r.check(dpad_after_move(305 + d, 305 + d, c.target) == kDRight, "(and the sideways one does)");
    release(kMiddleButton, c.target);
    read(c.target);

    mouse_reset();
    mouse_inject_move_window(300, 300);
    r.check(!(press(kMiddleButton, c.command_menu).buttons & kY),
            "in the command menu the middle button is not Y while it is held (it may be a drag)");
    mouse_inject_button(kMiddleButton, 0);
    r.check(read(c.command_menu).buttons & kY, "but a click that did not move presses Y when it is released");
    // Lets the tick with the click's Y pass before the next press, which has to show a Y of its
    // own.
    read(c.command_menu);
    set("mouse.battle_camera", "false");
    r.check(press(kMiddleButton, c.command_menu).buttons & kY, "mouse.battle_camera = false: the middle button is Y at once");
    release(kMiddleButton, c.command_menu);
    settings_reset("mouse.battle_camera");
    mouse_reset();
}

void selftest_mouse_script(SelftestReporter& r) {
    // Items joined by + share one event, so the move and the press at frame 2 count once and the
    // wheel at frame 6 makes two.
    r.check(parse("2:MX=500+MY=500+M1/2,6:MW=2") == 0 && input_script_event_count() == 2,
            "a script with mouse items parses (MX MY in thousandths of the window, M1 M2 M3, MW notches)");
    r.check(parse("5:MX=300") == -1, "MX without MY is refused");
    r.check(parse("5:M6") == -1, "an unknown mouse button is refused");
    r.check(parse("5:M4+M5") == 0, "M4 and M5 are the side buttons");

    mouse_reset();
    parse("2:MX=250+MY=750+M1/2,6:MW=1");
    bool a_down[kScriptFrames] = {};
    MousePointer at_move{};
    uint8_t zoom_at_wheel = 0;
    for (int32_t frame = 0; frame < kScriptFrames; ++frame) {
        // The script has to play before the pad is read, so that what it injects for a frame shows
        // in that same frame's pad.
        input_script_play_frame(frame);
        const PadStatus s = pad_read(frame, 1);
        a_down[frame] = (s.buttons & kA) != 0;
        if (frame == 6) zoom_at_wheel = s.trigger_l;
        // The pointer is copied at the frame of the move, since the checks after the loop need its
        // state from then and not from the last frame.
        if (frame == 2) mouse_get_pointer(&at_move);
    }
    r.check(zoom_at_wheel == kWheelZoomTrigger, "script: the wheel item at frame 6 zooms in");
    r.check(at_move.moved && at_move.inside, "script: the move at frame 2 reached the layer");
    // The hold covers frames 2 and 3; frame 1 proves that the press is not early, 4 and 5 that it
    // ends on time.
    r.check(a_down[2] && a_down[3] && !a_down[1] && !a_down[4] && !a_down[5],
            "script: M1/2 presses A for the hold of two frames");
    float w = 0, h = 0, x = 0, y = 0;
    mouse_get_window_size(&w, &h);
    // The layer reports the pointer in game coordinates, so it is mapped back to the window for
    // the comparison. In a window of 1280 by 960 the target is 320, 720, with one pixel allowed
    // for rounding.
    const bool mapped = mouse_game_to_window(at_move.game_x, at_move.game_y, w, h, display_aspect_mode(), &x, &y);
    r.check(mapped && std::fabs(x - 0.25f * w) <= 1.0f && std::fabs(y - 0.75f * h) <= 1.0f,
            "script: MX=250 MY=750 is a quarter across and three quarters down the window");
    parse("");
    input_script_play_frame(11);
    mouse_reset();
}

void selftest_mouse_settings_file(SelftestReporter& r) {
    const std::string file = selftest_scratch_path("mouse.ini");
    // Without it the settings would be saved over the player's own file.
    if (file.empty()) {
        r.check(false, "settings file: the self test has no folder of its own to write it in");
        return;
    }
    const char* path = file.c_str();
    // Kept so that the end of the function can put it back. The early return above comes before
    // the path is changed and has nothing to undo.
    const std::string previous = settings_file_path();
    settings_set_file_path(path);
    mouse_reset_settings();

    r.check(settings_get_int("mouse.enabled") == 0 && is("mouse.left", "a") && is("mouse.right", "b") &&
                is("mouse.middle", "y") && is("mouse.cursor", "show") && settings_get_int("mouse.hover_select") == 1 &&
                settings_get_int("mouse.edge_pan") == 1 && settings_get_int("mouse.wheel_zoom") == 1 &&
                settings_get_int("mouse.drag_rotate") == 1,
            "defaults: the mouse is off (experimental), left = A, right = B, middle = Y, edge scrolling, wheel zoom, "
            "drag turn, pointer shown");

    set("mouse.left", "start");
    set("mouse.cursor", "auto");
    // This value and the others set here differ from the defaults, so the file and the later load
    // cannot pass by showing defaults.
    settings_set_float("mouse.edge_pan_speed", 1.5f);
    settings_set_int("mouse.hover_select", 0);
    bool saved = settings_save() != 0;
    r.check(saved && selftest_file_has_line(path, "mouse.left = start") &&
                selftest_file_has_line(path, "mouse.cursor = auto") &&
                selftest_file_has_line(path, "mouse.edge_pan_speed = 1.5") &&
                selftest_file_has_line(path, "mouse.hover_select = false"),
            "mouse settings are written to the settings file");
    // Clears the values in memory before loading; otherwise the next check would pass even if the
    // load brought nothing back.
    mouse_reset_settings();
    const bool loaded = settings_load() != 0;
    r.check(loaded && is("mouse.left", "start") && std::fabs(settings_get_float("mouse.edge_pan_speed") - 1.5f) <= 0.0001f &&
                settings_get_int("mouse.hover_select") == 0,
            "and read back");
    MouseSettings live{};
    mouse_get_settings(&live);
    r.check(live.hover_select == 0 && std::fabs(live.edge_pan_speed - 1.5f) <= 0.0001f,
            "the game side sees the changed options (live, no restart)");

    mouse_reset_settings();
    settings_set_int("mouse.enabled", 1);
    saved = settings_save() != 0;
    r.check(saved && selftest_file_has_line(path, "mouse.enabled = true"), "(saved: enabled)");
    char error[kErrorBytes];
    // The file holds true at this point and the override says false. The two must differ for the
    // later check to tell which of them a save writes.
    const bool overridden = settings_set_from_text("mouse.enabled", "false", SettingSource::CommandLine, error, sizeof error);
    r.check(overridden && settings_is_run_only("mouse.enabled"), "--no-mouse is a command-line override");
    mouse_reset();
    mouse_inject_move_permille(500, 500);
    mouse_inject_button(kLeftButton, 1);
    const bool a_seen = (pad_read(900).buttons & kA) != 0;
    MousePointer p{};
    mouse_get_pointer(&p);
    r.check(!a_seen && !p.on, "with it the game ignores the mouse");
    mouse_inject_button(kLeftButton, 0);
    // Saves while the override is in force: the file must still say true, or a switch meant for
    // one run would change the stored setting.
    saved = settings_save() != 0;
    r.check(saved && selftest_file_has_line(path, "mouse.enabled = true") &&
                !selftest_file_has_line(path, "mouse.enabled = false"),
            "and the file keeps the saved value");
    set("mouse.enabled", "true");
    // The button was let go above, so this is a new press, made after the setting was changed.
    mouse_inject_button(kLeftButton, 1);
    r.check(pad_read(901).buttons & kA, "the user turning it on in the menu takes the override away");
    mouse_inject_button(kLeftButton, 0);
    pad_read(902);

    mouse_reset_settings();
    mouse_reset();
    // The old path goes back before the scratch file is removed, so later saves do not create it
    // again. The path pointer stays valid here because it points into file, which lives until the
    // function returns.
    settings_set_file_path(previous.c_str());
    std::remove(path);
}
