#include "port/src/menu/menu_versus_press.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>

#include <cstdio>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "port/src/menu/key_events.h"
#include "port/src/menu/pointer_events.h"
#include "port/src/system/screenshot.h"

namespace {

constexpr int kPadAxes = 6, kPadButtons = 26;
// The gamepad is new to SDL and the menu for a few frames before its buttons count.
constexpr int kPadSettleFrames = 15;
constexpr int kStepFrames = 2;
constexpr int kStepsMax = 40;
constexpr const char* kTargets[2] = {"Keep waiting", "Claim the win"};
constexpr const char* kTargetWords[2] = {"wait", "claim"};

struct TestPad {
    SDL_JoystickID id = 0;
    SDL_Gamepad* pad = nullptr;
    bool tried = false;
};
TestPad g_pad;

// Attaches the test gamepad on first use; answers the frames to wait before its
// buttons count (0 when it was there already).
int attach_pad(const char* prefix) {
    if (g_pad.tried) return 0;
    g_pad.tried = true;
    platform_set_background_input(true);
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = kPadAxes;
    desc.nbuttons = kPadButtons;
    desc.name = "Test gamepad";
    g_pad.id = SDL_AttachVirtualJoystick(&desc);
    g_pad.pad = g_pad.id ? SDL_OpenGamepad(g_pad.id) : nullptr;
    std::printf("[menu] %stest gamepad %s\n", prefix, g_pad.pad ? "attached" : "could not be attached");
    return kPadSettleFrames;
}

void pad_button(SDL_GamepadButton button, bool down) {
    if (g_pad.pad) SDL_SetJoystickVirtualButton(SDL_GetGamepadJoystick(g_pad.pad), button, down);
}

void key(SDL_Scancode scancode, bool down) { menu::key_event_push(scancode, down); }

void mouse_move(float x, float y) { menu::pointer_motion_push(x, y); }

void mouse_button(float x, float y, bool down) { menu::pointer_button_push(x, y, down); }

// The end or closed panel's press: a wait for a new gamepad, the press, the release.
struct PanelPress {
    bool on = false;
    VsoPressVia via = VsoPressVia::Key;
    int wait = 0;
    bool down = false;
};
PanelPress g_panel;

struct StallPress {
    bool on = false;
    int32_t target = 0;
    VsoPressVia via = VsoPressVia::Key;
    int wait = 0;   // frames to the next step
    int step = 0;
    bool pressed = false;  // Space or A went down: the press ends after the release
};
StallPress g_stall;

void release_all() {
    if (g_stall.via == VsoPressVia::Pad) {
        for (SDL_GamepadButton b : {SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SDL_GAMEPAD_BUTTON_SOUTH})
            pad_button(b, false);
    } else if (g_stall.via == VsoPressVia::Key) {
        for (SDL_Scancode k : {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE}) key(k, false);
    }
}

void stall_shot() {
    const char* folder = platform::env_switch_nonempty(platform::EnvSwitch::StallPressShot);
    if (folder == nullptr) return;
    const std::string path = std::string(folder) + "/stall_press_" +
                             (g_stall.via == VsoPressVia::Pad ? "pad" : "key") + "_" + kTargetWords[g_stall.target] +
                             ".png";
    std::printf("[menu] stall buttons: screenshot %s: %s\n", path.c_str(),
                screenshot_save_png(path.c_str()) ? "ok" : "failed");
}

// One step of a mouse press: to the button's centre, down, up.
void mouse_step(const float centre[2]) {
    const float x = centre[0], y = centre[1];
    if (g_stall.step == 0) mouse_move(x, y);
    else if (g_stall.step == 1) mouse_button(x, y, true);
    else {
        mouse_button(x, y, false);
        std::printf("[menu] stall buttons: test press of %s by the mouse at %.0f,%.0f\n", kTargets[g_stall.target], x,
                    y);
        g_stall.on = false;
    }
}

// One step of a key or pad press: every other step releases all; in between the
// navigation moves toward the target, or, once it is there, the target is pressed.
void navigation_step(int32_t focused) {
    const bool pad = g_stall.via == VsoPressVia::Pad;
    if (g_stall.step % 2 == 0) {
        release_all();
        if (g_stall.pressed) g_stall.on = false;
        return;
    }
    // The first move makes the navigation visible, so the press never comes before it.
    if (g_stall.step > 1 && focused == g_stall.target) {
        stall_shot();
        if (pad) pad_button(SDL_GAMEPAD_BUTTON_SOUTH, true);
        else key(SDL_SCANCODE_SPACE, true);
        std::printf("[menu] stall buttons: test press of %s by the %s\n", kTargets[g_stall.target],
                    pad ? "gamepad" : "keyboard");
        g_stall.pressed = true;
        return;
    }
    if (g_stall.step > kStepsMax) {
        std::printf("[menu] stall buttons: the navigation did not reach the button (on %d)\n", focused);
        g_stall.on = false;
        return;
    }
    const bool left = g_stall.target == 0;
    if (pad) pad_button(left ? SDL_GAMEPAD_BUTTON_DPAD_LEFT : SDL_GAMEPAD_BUTTON_DPAD_RIGHT, true);
    else key(left ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT, true);
}

}  // namespace

void vso_menu_test_press(VsoPressVia via) {
    g_panel = PanelPress{};
    g_panel.on = true;
    g_panel.via = via == VsoPressVia::Pad ? VsoPressVia::Pad : VsoPressVia::Key;
    if (g_panel.via == VsoPressVia::Pad) g_panel.wait = attach_pad("versus: ");
}

void vso_stall_test_press(int32_t target, VsoPressVia via) {
    g_stall = StallPress{};
    g_stall.on = true;
    g_stall.target = target == 1 ? 1 : 0;
    g_stall.via = via;
    if (via == VsoPressVia::Pad) g_stall.wait = attach_pad("stall buttons: ");
}

bool vso_stall_test_press_busy() { return g_stall.on; }

namespace menu {

void vso_panel_press_frame() {
    PanelPress& p = g_panel;
    if (!p.on || --p.wait > 0) return;
    const bool pad = p.via == VsoPressVia::Pad;
    if (!p.down) {
        if (pad) pad_button(SDL_GAMEPAD_BUTTON_SOUTH, true);
        else key(SDL_SCANCODE_RETURN, true);
        std::printf("[menu] versus: test press of %s\n", pad ? "A by the gamepad" : "Enter by the keyboard");
        p.down = true;
        p.wait = kStepFrames;
        return;
    }
    if (pad) pad_button(SDL_GAMEPAD_BUTTON_SOUTH, false);
    else key(SDL_SCANCODE_RETURN, false);
    p.on = false;
}

void vso_stall_press_frame(int32_t focused, const float centres[2][2]) {
    StallPress& s = g_stall;
    if (!s.on || --s.wait > 0) return;
    s.wait = kStepFrames;
    if (s.via == VsoPressVia::Mouse) mouse_step(centres[s.target]);
    else navigation_step(focused);
    ++s.step;
}

void vso_stall_press_gone() {
    if (!g_stall.on) return;
    release_all();
    g_stall.on = false;
    std::printf("[menu] stall buttons: gone before the test press was through\n");
}

}  // namespace menu
