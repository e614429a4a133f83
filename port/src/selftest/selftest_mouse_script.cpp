// The mouse group's last two sub-steps: the mouse items of input scripts, and the
// mouse settings in the settings file (defaults, round trip, live effect on the
// game side, and the command-line override of mouse.enabled).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/input/pad.h"
#include "port/src/display/display.h"
#include "port/src/input/input.h"
#include "port/src/input/input_script.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/selftest/selftest_file_lines.h"
#include "port/src/selftest/selftest_mouse.h"
#include "port/src/settings/settings.h"
#include "port/src/system/file_helpers.h"

namespace {

constexpr uint16_t kA = 0x0100;
constexpr size_t kErrorBytes = 160;
constexpr size_t kPathBytes = 600;
constexpr uint8_t kWheelZoomTrigger = 180;
constexpr int32_t kScriptFrames = 10;

// One tick of the mouse layer at `frame`, read back as port 0's pad.
PadStatus pad_read(int32_t frame, int32_t wheel_zoom = 0) {
    MousePadContext ctx{};
    ctx.wheel_zoom = wheel_zoom;
    mouse_update_pad(frame, &ctx);
    PadStatus status[kPadPortCount]{};
    input_pad_read_hook(status);
    return status[0];
}

int parse(const char* text) {
    char error[kErrorBytes];
    return input_script_parse(text, error, sizeof error);
}

void set(const char* key, const char* text) {
    char error[kErrorBytes];
    if (!settings_set_from_text(key, text, SettingSource::Program, error, sizeof error))
        std::printf("[selftest]   setting %s=%s refused: %s\n", key, text, error);
}

bool is(const char* key, const char* choice) {
    const char* name = settings_get_choice_name(key);
    return name != nullptr && std::strcmp(name, choice) == 0;
}

}  // namespace

void selftest_mouse_script(SelftestReporter& r) {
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
        input_script_play_frame(frame);
        const PadStatus s = pad_read(frame, 1);
        a_down[frame] = (s.buttons & kA) != 0;
        if (frame == 6) zoom_at_wheel = s.trigger_l;
        if (frame == 2) mouse_get_pointer(&at_move);
    }
    r.check(zoom_at_wheel == kWheelZoomTrigger, "script: the wheel item at frame 6 zooms in");
    r.check(at_move.moved && at_move.inside, "script: the move at frame 2 reached the layer");
    r.check(a_down[2] && a_down[3] && !a_down[1] && !a_down[4] && !a_down[5],
            "script: M1/2 presses A for the hold of two frames");
    float w = 0, h = 0, x = 0, y = 0;
    mouse_get_window_size(&w, &h);
    const bool mapped = mouse_game_to_window(at_move.game_x, at_move.game_y, w, h, display_aspect_mode(), &x, &y);
    r.check(mapped && std::fabs(x - 0.25f * w) <= 1.0f && std::fabs(y - 0.75f * h) <= 1.0f,
            "script: MX=250 MY=750 is a quarter across and three quarters down the window");
    parse("");
    input_script_play_frame(11);
    mouse_reset();
}

void selftest_mouse_settings_file(SelftestReporter& r) {
    char folder[kPathBytes];
    char path[kPathBytes + sizeof "/qvx_selftest_mouse.ini"];
    std::snprintf(path, sizeof path, "%s/qvx_selftest_mouse.ini", path_temp_folder(folder, sizeof folder) ? folder : ".");
    std::remove(path);
    char previous[kPathBytes];
    std::snprintf(previous, sizeof previous, "%s", settings_file_path());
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
    settings_set_float("mouse.edge_pan_speed", 1.5f);
    settings_set_int("mouse.hover_select", 0);
    bool saved = settings_save() != 0;
    r.check(saved && selftest_file_has_line(path, "mouse.left = start") &&
                selftest_file_has_line(path, "mouse.cursor = auto") &&
                selftest_file_has_line(path, "mouse.edge_pan_speed = 1.5") &&
                selftest_file_has_line(path, "mouse.hover_select = false"),
            "mouse settings are written to the settings file");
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
    const bool overridden = settings_set_from_text("mouse.enabled", "false", SettingSource::CommandLine, error, sizeof error);
    r.check(overridden && settings_is_run_only("mouse.enabled"), "--no-mouse is a command-line override");
    mouse_reset();
    mouse_inject_move_permille(500, 500);
    mouse_inject_button(1, 1);
    const bool a_seen = (pad_read(900).buttons & kA) != 0;
    MousePointer p{};
    mouse_get_pointer(&p);
    r.check(!a_seen && !p.on, "with it the game ignores the mouse");
    mouse_inject_button(1, 0);
    saved = settings_save() != 0;
    r.check(saved && selftest_file_has_line(path, "mouse.enabled = true") &&
                !selftest_file_has_line(path, "mouse.enabled = false"),
            "and the file keeps the saved value");
    set("mouse.enabled", "true");
    mouse_inject_button(1, 1);
    r.check(pad_read(901).buttons & kA, "the user turning it on in the menu takes the override away");
    mouse_inject_button(1, 0);
    pad_read(902);

    mouse_reset_settings();
    mouse_reset();
    settings_set_file_path(previous);
    std::remove(path);
}
