// The settings keys group's gamepad sub-steps: a virtual SDL gamepad on port 0 with
// its name, default mapping, rebinding, capture, deadzone and Back button; then
// GameCube-style controllers with their own deadzones beside an ordinary pad, and a
// table of stick values through both deadzones and the console's clamp. Every pad
// is detached and the bindings reset before a sub-step ends.
#include "port/src/selftest/selftest_settings_pads.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/start/platform.h"
#include "platform/input/gamepad.h"
#include "platform/input/pad.h"
#include "platform/input/pad_clamp.h"
#include "port/src/input/input.h"
#include "port/src/input/input_pad_clamp.h"
#include "port/src/input/input_script.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_state.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"

// Finds the slot whose row has exactly this id, or -1 when no row has it. Looking slots up by id
// keeps the checks independent of the order of the rows.
int selftest_keys_slot(const char* id) {
    for (int slot = 0; slot < kInputSlotCount; ++slot)
        if (std::strcmp(input_slot_row(slot)->id, id) == 0) return slot;
    return -1;
}

namespace {

// SDL numbers a virtual gamepad's axes and buttons in its own gamepad order, which is why the
// SDL_GAMEPAD_ constants can be used below as plain joystick indices.
constexpr int kAxes = 6, kButtons = 26;
constexpr int kSouth = SDL_GAMEPAD_BUTTON_SOUTH, kWest = SDL_GAMEPAD_BUTTON_WEST, kNorth = SDL_GAMEPAD_BUTTON_NORTH;
constexpr int kBack = SDL_GAMEPAD_BUTTON_BACK, kLeftShoulder = SDL_GAMEPAD_BUTTON_LEFT_SHOULDER;
constexpr int kDpadUp = SDL_GAMEPAD_BUTTON_DPAD_UP;
constexpr uint16_t kButtonA = 0x0100, kButtonB = 0x0200, kButtonX = 0x0400, kButtonL = 0x0040;
constexpr uint16_t kNintendo = 0x057E, kGcAdapter = 0x0337, kNsoGameCube = 0x2073;
constexpr float kAxisFull = 32767.0f;
// Deadzones as the pad layer keeps them, out of 32767.
constexpr uint16_t kDeadzoneGc = 4915, kDeadzonePad = 7998, kDeadzone30 = 9830, kDeadzone35 = 11468,
                   kDeadzone40 = 13106;
// Answers of input_pad_is_gc_style: 1 when SDL's gamepad type gave the controller away, 2 when its
// vendor and product did. An ordinary pad gives 0.
constexpr int kGcStyleByType = 1, kGcStyleByIds = 2;
constexpr int kSdlGamepadTypeGameCube = 11;  // SDL_GAMEPAD_TYPE_GAMECUBE, which SDL 3.2 does not have

// An attached virtual pad: its SDL id and the open handle through which its buttons and axes are
// set. Both are empty when nothing is attached, and detach accepts that state.
struct Pad {
    SDL_JoystickID id = 0;
    SDL_Joystick* joystick = nullptr;
};

// Used after a pad is plugged in or pulled out. The second poll picks up events that were queued
// while the first one was being handled.
void poll_twice() {
    platform_poll_events();
    platform_poll_events();
}

void frame_step() { input_script_play_frame(0); }

PadStatus read_pad0() {
    PadStatus status[kPadPortCount]{};
    PADRead(status);
    return status[0];
}

// Plugs in a virtual pad with the given name and ids. On failure the handle stays null, so callers
// test joystick before they send any input.
Pad attach(const char* name, uint16_t vendor, uint16_t product) {
    SDL_VirtualJoystickDesc desc;
    // SDL requires this before the fields are filled in: it clears the structure and records its
    // size, which SDL checks when attaching.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = kAxes;
    desc.nbuttons = kButtons;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name;
    Pad pad;
    pad.id = SDL_AttachVirtualJoystick(&desc);
    pad.joystick = pad.id ? SDL_OpenJoystick(pad.id) : nullptr;
    poll_twice();
    return pad;
}

// Closes the handle before removing the device. The pad is emptied afterwards, so a second call
// does nothing but poll.
void detach(Pad& pad) {
    if (pad.joystick) SDL_CloseJoystick(pad.joystick);
    if (pad.id) SDL_DetachVirtualJoystick(pad.id);
    pad = Pad{};
    poll_twice();
}

// SDL applies a virtual button at its next joystick update, so the poll must follow before the pad
// is read.
void button(const Pad& pad, int which, bool down) {
    SDL_SetJoystickVirtualButton(pad.joystick, which, down);
    platform_poll_events();
}

// The fraction runs from -1 to 1; anything beyond would not fit the 16-bit axis value. The axis
// keeps its position until it is set again.
void axis(const Pad& pad, int which, float fraction) {
    SDL_SetJoystickVirtualAxis(pad.joystick, which, static_cast<int16_t>(fraction * kAxisFull));
    platform_poll_events();
}

// The buttons while a pad button is held.
uint16_t press(const Pad& pad, int which) {
    button(pad, which, true);
    const uint16_t buttons = read_pad0().buttons;
    button(pad, which, false);
    return buttons;
}

// Instance 0 means that the port has no controller, which becomes an empty name.
std::string port_name(int port) {
    const int32_t instance = platform::gamepad::instance_for_port(port);
    return instance != 0 ? platform::gamepad::controller_name(instance) : std::string();
}

// True only when deadzones are switched on and both sticks match exactly; a port without settings
// gives false.
bool deadzones(uint32_t port, uint16_t main, uint16_t c) {
    const PadControllerSettings* s = PADGetControllerSettings(port);
    return s != nullptr && s->use_deadzones && s->left_deadzone == main && s->right_deadzone == c;
}

// A port without settings gives 0, which equals none of the expected deadzones, so a missing
// controller fails its check.
uint16_t main_deadzone(uint32_t port) {
    const PadControllerSettings* s = PADGetControllerSettings(port);
    return s != nullptr ? s->left_deadzone : 0;
}

// Port 0's stick x for a raw axis value: as the pad status has it, and as the game
// sees it after the clamp (the answer).
int stick_x(const Pad& pad, int16_t raw, int* status) {
    // The axis returns to the centre first, so the new value arrives as a change even when the
    // last call used the same one, as each row of the table does.
    SDL_SetJoystickVirtualAxis(pad.joystick, SDL_GAMEPAD_AXIS_LEFTX, 0);
    platform_poll_events();
    SDL_SetJoystickVirtualAxis(pad.joystick, SDL_GAMEPAD_AXIS_LEFTX, raw);
    platform_poll_events();
    PadStatus s = read_pad0();
    *status = s.stick_x;
    // The clamp works in place, so the unclamped reading has to be copied out before it.
    pad_clamp_one(&s);
    return s.stick_x;
}

// Runs one raw stick value through the console's clamp without any pad. Only port 0 carries a
// reading; the other ports are marked with error -1. The value must fit in a signed byte.
int console_clamp(int raw) {
    PadStatus status[kPadPortCount]{};
    status[0].stick_x = static_cast<int8_t>(raw);
    for (int port = 1; port < kPadPortCount; ++port) status[port].error = -1;
    pad_clamp_sdk(status);
    return status[0].stick_x;
}

// The common way out of both sub-steps: it unplugs both pads, restores the default bindings and
// turns background input off. An empty Pad may be passed for one that was not used.
void end_pads(Pad& a, Pad& b) {
    detach(a);
    detach(b);
    input_reset_settings();
    frame_step();
    platform_set_background_input(false);
}

// Stick values through the GameCube deadzone at 0.15 and 0.2441 and the console's
// clamp, for reading only.
void deadzone_table(const Pad& gc) {
    std::printf("[selftest] deadzone table: raw | SDL s8 | PC 0.15 status/game | PC 0.2441 status/game | console\n");
    auto row = [&](int t) {
        // Hundredths of a full push become a rounded axis value: 15 gives 4915, which the SDL
        // column scales to 19 out of 127. The console column takes the 15 itself as its raw value.
        const int v = (t * 32767 + 50) / 100;
        int status15 = 0, status24 = 0;
        const int game15 = stick_x(gc, static_cast<int16_t>(v), &status15);
        // The deadzone is raised for the second reading and reset before the row ends, since the
        // next row's first reading counts on 0.15.
        settings_set_float("input.deadzone_gc", 0.2441f);
        frame_step();
        const int game24 = stick_x(gc, static_cast<int16_t>(v), &status24);
        settings_reset("input.deadzone_gc");
        frame_step();
        std::printf("[selftest] deadzone table: %d | %d | %d/%d | %d/%d | %d\n", t, (v * 127 + 16383) / 32767,
                    status15, game15, status24, game24, console_clamp(t));
    };
    // Single steps from 10 to 40 cover the region around both deadzones; 50 and 100 show the rest
    // of the range.
    for (int t = 10; t <= 40; ++t) row(t);
    row(50);
    row(100);
    axis(gc, SDL_GAMEPAD_AXIS_LEFTX, 0.0f);
}

}  // namespace

// Takes one ordinary pad through naming, rebinding, capture, deadzones and Back. Background input
// stays on until end_pads, so each way out has to pass through that call.
void selftest_settings_gamepad(SelftestReporter& r) {
    platform_set_background_input(true);
    Pad pad = attach("Port selftest gamepad", 0, 0);
    // The check's answer decides whether to go on, because the later steps would send input
    // through a null handle.
    if (!r.check(pad.joystick != nullptr && PADControllerCount() != 0 && !port_name(0).empty(),
                 "a virtual gamepad connects and is port 0's controller")) {
        Pad none;
        end_pads(pad, none);
        return;
    }
    input_reset_settings();
    frame_step();
    r.check(port_name(0) == "Port selftest gamepad", "port_input_controller_name reports it");
    r.check(press(pad, kSouth) == kButtonA, "gamepad default: the south button is A");
    char label[48];
    bool is_default = false;
    // Asked before any rebinding, so the label has to come from the controller's default mapping
    // and be flagged as such.
    r.check(input_pad_binding_label(selftest_keys_slot("a"), label, sizeof label, &is_default) && is_default &&
                std::strcmp(label, "a") == 0,
            "the effective label of A is the controller's default ('a', default)");
    // The button x belongs to X by default, so X receives A's old button. That a is then stored
    // for X, although A had it only by default.
    const std::string other = input_bind_slot(selftest_keys_slot("a"), true, "x");
    r.check(!other.empty() && std::strcmp(settings_get_string("input.pad.a"), "x") == 0 &&
                std::strcmp(settings_get_string("input.pad.x"), "a") == 0,
            "a gamepad rebind swaps with the input that had the button");
    frame_step();
    r.check(press(pad, kWest) == kButtonA, "after the rebind the west button is A");
    r.check(press(pad, kSouth) == kButtonX, "and the south button is X");
    // With false the capture waits for a gamepad button. The north button is held for the read,
    // released, and only then polled into a binding.
    menu_capture_start(selftest_keys_slot("b"), false);
    button(pad, kNorth, true);
    r.check(read_pad0().buttons == 0, "while a gamepad rebind waits the press does not reach the game");
    button(pad, kNorth, false);
    menu_capture_poll();
    r.check(!menu_capture_active() && std::strcmp(settings_get_string("input.pad.b"), "y") == 0,
            "the captured gamepad button is stored by its SDL name (north = 'y')");
    frame_step();
    r.check(press(pad, kNorth) == kButtonB, "and it works: the north button is B");
    input_bind_slot(selftest_keys_slot("l"), true, "leftshoulder");
    frame_step();
    button(pad, kLeftShoulder, true);
    // Read once while the bumper is held, so that the analog value and the L bit come from the
    // same moment.
    const PadStatus l = read_pad0();
    r.check(l.trigger_l > 100 && (l.buttons & kButtonL),
            "L bound to the left bumper (a digital L reads as a full analog press)");
    button(pad, kLeftShoulder, false);

    input_reset_settings();
    frame_step();
    // SDL's vertical axis points down, so a negative value is a push up and gives a positive
    // stick_y. The stick stays at 0.55 while the deadzone goes from 0.2441 to 0.6, so only the
    // setting can explain the change.
    axis(pad, SDL_GAMEPAD_AXIS_LEFTY, -0.55f);
    r.check(read_pad0().stick_y > 20, "a stick pushed to 55 percent moves the main stick with the default deadzone");
    settings_set_float("input.deadzone", 0.6f);
    frame_step();
    r.check(read_pad0().stick_y == 0, "the same push is inside a 60 percent deadzone: the game sees nothing");
    settings_reset("input.deadzone");
    frame_step();
    axis(pad, SDL_GAMEPAD_AXIS_LEFTY, 0.0f);
    r.check(input_pad_is_gc_style(0) == 0 && deadzones(0, kDeadzonePad, kDeadzonePad),
            "an ordinary pad is not a GameCube controller and keeps the deadzones 0.2441 (input.deadzone, "
            "input.deadzone_c)");
    // A button has no travel, so the bound direction must read as a nearly full push, above 100.
    input_bind_slot(selftest_keys_slot("lstick_up"), true, "dpup");
    frame_step();
    button(pad, kDpadUp, true);
    r.check(read_pad0().stick_y > 100, "the main stick's up direction can be bound to a button of the pad");
    button(pad, kDpadUp, false);
    r.check(menu_back_held() == 0, "Back is not held");
    button(pad, kBack, true);
    r.check(menu_back_held() == 1, "the shortcut sees the gamepad's Back button held");
    button(pad, kBack, false);
    Pad none;
    end_pads(pad, none);
    frame_step();
    r.check(port_name(0).empty(), "the controller is gone after it is detached");
}

// Runs two pairs of pads, each a GameCube-style controller beside an ordinary one. The GameCube
// one is attached first each time because the checks expect it on port 0 and the other on port 1.
void selftest_settings_deadzones(SelftestReporter& r) {
    platform_set_background_input(true);
    input_reset_settings();
    frame_step();
    Pad gc = attach("Port selftest GameCube", kNintendo, kGcAdapter);
    const char* const type_check =
        "a virtual pad with the adapter's vendor 057E and product 0337 is SDL_GAMEPAD_TYPE_GAMECUBE";
    // Only an attached pad of another type is skipped; one that did not attach goes on to the
    // check and fails there.
    if (gc.joystick != nullptr && SDL_GetGamepadTypeForID(gc.id) != kSdlGamepadTypeGameCube)
        r.skip("%s (needs an SDL with the GameCube gamepad type; this one knows the adapter by its vendor and "
               "product)",
               type_check);
    else
        r.check(gc.joystick != nullptr, type_check);
    frame_step();
    // Also guards the stick tests below, which need an open handle and the GameCube deadzone on
    // port 0.
    const bool gc_on_port0 = gc.joystick != nullptr && input_pad_is_gc_style(0) == kGcStyleByType;
    r.check(gc_on_port0 && deadzones(0, kDeadzoneGc, kDeadzoneGc),
            "a GameCube controller on port 0 takes the GameCube deadzones (0.15 for both sticks)");
    Pad plain = attach("Port selftest gamepad 2", 0, 0);
    frame_step();
    r.check(input_pad_is_gc_style(1) == 0 && deadzones(1, kDeadzonePad, kDeadzonePad) &&
                main_deadzone(0) == kDeadzoneGc,
            "an ordinary pad plugged in next to it (port 1) keeps 0.2441, the GameCube controller on port 0 keeps "
            "0.15");
    if (gc_on_port0) {
        int status = 0;
        // 5242 is 0.16 of 32767 and 4587 is 0.14, one on each side of the 0.15 deadzone at 4915.
        stick_x(gc, 5242, &status);
        r.check(status != 0, "GameCube controller: a push of 0.16 passes the 0.15 deadzone");
        stick_x(gc, 4587, &status);
        r.check(status == 0, "GameCube controller: a push of 0.14 is inside it");
        // Different values for the two sticks show that each has its own setting: 0.3 becomes 9830
        // and 0.35 becomes 11468.
        settings_set_float("input.deadzone_gc", 0.3f);
        settings_set_float("input.deadzone_gc_c", 0.35f);
        frame_step();
        r.check(deadzones(0, kDeadzone30, kDeadzone35) && main_deadzone(1) == kDeadzonePad,
                "the player's GameCube deadzones win, and change only the GameCube controller");
        stick_x(gc, 8191, &status);
        r.check(status == 0, "GameCube controller at 0.3: a push of 0.25 is inside it");
        // 0.4 of 32767 is 13106.8, and the expected 13106 has the fraction cut off, not rounded.
        // Port 0 must still hold the 9830 set before.
        settings_set_float("input.deadzone", 0.4f);
        frame_step();
        r.check(main_deadzone(0) == kDeadzone30 && main_deadzone(1) == kDeadzone40,
                "input.deadzone changes the ordinary pad only");
        input_reset_settings();
        frame_step();
        r.check(deadzones(0, kDeadzoneGc, kDeadzoneGc) && main_deadzone(1) == kDeadzonePad &&
                    settings_get_float("input.deadzone_gc") == 0.15f,
                "reset to defaults: the GameCube deadzones are 0.15 again, the other pad's 0.2441");
        // Only printed, not checked. It runs after the reset because its first column assumes the
        // default 0.15.
        deadzone_table(gc);
        r.check(console_clamp(15) == 0 && console_clamp(16) == 1, "the console's clamp: a raw 15 is 0, a raw 16 is 1");
    }
    // Both pads leave before the next pair arrives, so that the new controller can take port 0.
    detach(gc);
    detach(plain);
    Pad nso = attach("Port selftest NSO GameCube", kNintendo, kNsoGameCube);
    Pad third = attach("Port selftest gamepad 3", 0, 0);
    frame_step();
    // This controller must be known by its vendor and product, answer 2, where the adapter was
    // expected by type.
    const bool nso_on_port0 = nso.joystick != nullptr && input_pad_is_gc_style(0) == kGcStyleByIds;
    r.check(nso_on_port0 && deadzones(0, kDeadzoneGc, kDeadzoneGc),
            "the Switch Online GameCube controller (057E:2073) takes the GameCube deadzones (0.15)");
    r.check(input_pad_is_gc_style(1) == 0 && deadzones(1, kDeadzonePad, kDeadzonePad),
            "an ordinary pad next to it keeps 0.2441");
    if (nso_on_port0) {
        int status = 0;
        stick_x(nso, 5242, &status);
        r.check(status != 0, "Switch Online GameCube controller: a push of 0.16 passes the 0.15 deadzone");
        // Centres the stick that stick_x left pushed to 5242.
        axis(nso, SDL_GAMEPAD_AXIS_LEFTX, 0.0f);
    }
    end_pads(nso, third);
    r.check(port_name(0).empty(), "both pads are gone after they are detached");
}
