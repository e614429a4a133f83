// The input group: input scripts and the pad states they give frame by frame, the
// default keyboard bindings of port 0, START hidden while Alt is held with Alt+Enter
// and F11 switching fullscreen, and the two stick clamps with the rule that
// gives injected input the console SDK's. The script and the override are dropped
// and every key is let go at the end.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>

#include <cstring>

#include "platform/start/platform.h"
#include "platform/input/pad_clamp.h"
#include "port/src/display/display.h"
#include "port/src/input/input.h"
#include "port/src/input/input_pad_clamp.h"
#include "port/src/input/input_script.h"
#include "port/src/menu/key_events.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"

namespace {

// Gives port 0 its input in three ways, by script, by key events and by an override, then reads it
// back through input_pad_read_hook and compares buttons, sticks and triggers with known values.
// The scripts run without a window; the key tests need one, and the clamp tests use one if it is
// there. Input state is shared by all of them, so each test lets go of what it pressed or set
// before the next one starts, and the clamp tests come last and leave the sticks at rest.
constexpr size_t kErrorBytes = 160;
constexpr uint16_t kA = 0x0100, kUp = 0x0008, kL = 0x0040, kStart = 0x1000;
// Stick values are whole numbers, so >= 101 and the < -100 used for the other direction ask for
// the same push.
constexpr int kStickPushed = 101;

// The hook fills an entry for each port, so it gets a whole zeroed array and only entry 0 is
// handed back.
PadStatus read_pad0() {
    PadStatus status[kPadPortCount]{};
    input_pad_read_hook(status);
    return status[0];
}

// Queues the key change and polls at once, so that the event has been through the platform's queue
// before the caller's next pad read.
void key(SDL_Scancode code, bool down) {
    menu::key_event_push(code, down);
    platform_poll_events();
}

// Clamps one pad by itself: the other ports are marked with error -1, so only entry 0 can look
// like a connected pad (error 0).
PadStatus clamp_one(const PadStatus& in, void (*clamp)(PadStatus*)) {
    PadStatus status[kPadPortCount]{};
    status[0] = in;
    for (int port = 1; port < kPadPortCount; ++port) status[port].error = -1;
    clamp(status);
    return status[0];
}

// The port's pad read, port 0 raw and clamped twice as the game's pad layer does
// (only the first clamp after a read can take the SDK's).
void read_clamped(PadStatus* raw, PadStatus* first, PadStatus* second) {
    PadStatus status[kPadPortCount]{};
    input_pad_read_hook(status);
    // Cleared before the copies are made, so raw, first and second carry no buttons.
    status[0].buttons = 0;
    *first = status[0];
    // Both clamps start from their own copy of the unclamped entry. A difference between first and
    // second therefore comes from the choice of clamp and not from clamping twice.
    pad_clamp_one(first);
    *second = status[0];
    pad_clamp_one(second);
    *raw = status[0];
}

bool same_sticks(const PadStatus& a, const PadStatus& b) {
    return a.stick_x == b.stick_x && a.stick_y == b.stick_y && a.cstick_x == b.cstick_x && a.cstick_y == b.cstick_y;
}

void scripts(SelftestReporter& r) {
    char error[kErrorBytes];
    r.check(input_script_parse("120:START,180:A", error, sizeof error) == 0 && input_script_event_count() == 2,
            "a two-event script parses");
    r.check(input_script_parse("10:SELECT", error, sizeof error) == -1, "an unknown button is refused");
    r.check(input_script_parse("START", error, sizeof error) == -1, "an item without FRAME: is refused");
    r.check(input_script_parse("5:A/0", error, sizeof error) == -1, "a hold of zero frames is refused");
    r.check(input_script_parse("5:FOO=3", error, sizeof error) == -1, "an unknown analog input is refused");
    // Event by event: START on frames 2 and 3, A with UP on 5 to 7, both sticks on 9 and 10, then
    // L with the right trigger from 12.
    r.check(input_script_parse("2:START/2,5:A+UP/3,9:LX=100+CY=-50/2,12:L+TR=200", error, sizeof error) == 0 &&
                input_script_event_count() == 4,
            "a script with buttons, holds and sticks parses");
    for (int frame = 0; frame < 2; ++frame) {
        input_script_play_frame(frame);
        const PadStatus p = read_pad0();
        r.check(p.buttons == 0 && p.error == 0, "before an event the pad is idle and connected");
    }
    // Each frame is played in turn, also those with no check, so a hold is seen running out: 3
    // frames from frame 5 are 5, 6 and 7, and 8 reads as released.
    for (int frame = 2; frame <= 15; ++frame) {
        input_script_play_frame(frame);
        const PadStatus p = read_pad0();
        if (frame == 2) r.check(p.buttons == kStart, "frame 2: START is down at the PAD source");
        if (frame == 5) r.check(p.buttons == (kA | kUp), "frame 5: A and UP together");
        if (frame == 7) r.check((p.buttons & kA) != 0, "frame 7: the hold of 3 frames is still running");
        if (frame == 8) r.check(p.buttons == 0, "frame 8: released after the hold");
        if (frame == 9)
            r.check(p.stick_x == 100 && p.cstick_y == -50, "frame 9: stick values arrive scaled as given");
        if (frame == 11)
            r.check(p.stick_x == 0 && p.stick_y == 0 && p.cstick_x == 0 && p.cstick_y == 0,
                    "frame 11: sticks back at rest");
        if (frame == 12)
            r.check((p.buttons & kL) && p.trigger_r == 200, "frame 12: L (digital) and the right trigger value");
    }
    // An empty script replaces the old one, so the key tests that follow see no scripted input.
    input_script_parse("", error, sizeof error);
    input_script_play_frame(16);
    r.check(read_pad0().buttons == 0, "the script leaves nothing behind");
}

void keys(SelftestReporter& r) {
    platform_poll_events();
    r.check(read_pad0().error == 0, "port 0 reads as a connected pad with no key down");
    const struct {
        SDL_Scancode key;
        uint16_t button;
        const char* text;
    } rows[] = {
        {SDL_SCANCODE_SPACE, 0x0100, "Space = A"},       {SDL_SCANCODE_LSHIFT, 0x0200, "Left Shift = B"},
        {SDL_SCANCODE_F, 0x0400, "F = X"},               {SDL_SCANCODE_R, 0x0800, "R = Y"},
        {SDL_SCANCODE_TAB, 0x0010, "Tab = Z"},           {SDL_SCANCODE_Q, 0x0040, "Q = L"},
        {SDL_SCANCODE_E, 0x0020, "E = R"},               {SDL_SCANCODE_RETURN, 0x1000, "Enter = START"},
        {SDL_SCANCODE_UP, 0x0008, "Up = D-pad up"},      {SDL_SCANCODE_DOWN, 0x0004, "Down = D-pad down"},
        {SDL_SCANCODE_LEFT, 0x0001, "Left = D-pad left"}, {SDL_SCANCODE_RIGHT, 0x0002, "Right = D-pad right"},
    };
    for (const auto& row : rows) {
        key(row.key, true);
        const uint16_t button = read_pad0().buttons;
        // The whole word is compared, so a key that sets a second button as well fails too.
        if (!r.check(button == row.button, row.text)) r.detail("button word %04X, wanted %04X", button, row.button);
        // Released before the next row, or its bit would show up in that row's word.
        key(row.key, false);
    }
    r.check(read_pad0().buttons == 0, "all keys up: no button");
    const struct {
        SDL_Scancode key;
        bool (*pushed)(const PadStatus&);
        const char* text;
    } sticks[] = {
        {SDL_SCANCODE_W, [](const PadStatus& p) { return p.stick_y >= kStickPushed && p.stick_x == 0; },
         "W pushes the main stick up"},
        {SDL_SCANCODE_A, [](const PadStatus& p) { return p.stick_x < -100; }, "A pushes the main stick left"},
        {SDL_SCANCODE_S, [](const PadStatus& p) { return p.stick_y < -100; }, "S pushes the main stick down"},
        {SDL_SCANCODE_D, [](const PadStatus& p) { return p.stick_x >= kStickPushed; }, "D pushes the main stick right"},
        {SDL_SCANCODE_I, [](const PadStatus& p) { return p.cstick_y >= kStickPushed; }, "I pushes the C-stick up"},
        {SDL_SCANCODE_J, [](const PadStatus& p) { return p.cstick_x < -100; }, "J pushes the C-stick left"},
        {SDL_SCANCODE_K, [](const PadStatus& p) { return p.cstick_y < -100; }, "K pushes the C-stick down"},
        {SDL_SCANCODE_L, [](const PadStatus& p) { return p.cstick_x >= kStickPushed; }, "L pushes the C-stick right"},
    };
    for (const auto& row : sticks) {
        key(row.key, true);
        r.check(row.pushed(read_pad0()), row.text);
        key(row.key, false);
    }
    // L is a digital button and an analog trigger at once, so one key has to set both the bit and
    // trigger_l.
    key(SDL_SCANCODE_Q, true);
    PadStatus p = read_pad0();
    r.check(p.trigger_l >= kStickPushed && (p.buttons & kL) != 0, "Q (digital L) also reads as an analog trigger press");
    key(SDL_SCANCODE_Q, false);
    p = read_pad0();
    r.check(p.buttons == 0 && p.stick_x == 0 && p.stick_y == 0 && p.cstick_x == 0 && p.cstick_y == 0,
            "everything released");
}

// A key-down of an SDL key code with modifiers, handed to the display's event hook.
void display_key(SDL_Keycode code, SDL_Keymod modifiers) {
    // The event is built by hand and goes straight to display_on_event, not through the key queue
    // that key() uses.
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = code;
    e.key.mod = modifiers;
    e.key.down = true;
    PlatformEvent event{};
    event.type = kPlatformEventSDL;
    // The payload carries the SDL event as raw bytes and has to be large enough for a whole
    // SDL_Event.
    std::memcpy(event.payload, &e, sizeof e);
    display_on_event(&event);
}

// Alt+Enter and F11 switch fullscreen; while Alt is held the game never sees START.
void alt(SelftestReporter& r) {
    // Remembered so that the checks hold whether the run starts in a window or fullscreen; the two
    // flips below end on this value again.
    const int32_t fullscreen = settings_get_int("display.fullscreen");
    key(SDL_SCANCODE_RETURN, true);
    r.check((read_pad0().buttons & kStart) != 0, "Enter alone reaches the game as START");
    // Enter is still down here and only the modifier state changes, so the START that goes missing
    // is hidden because of Alt.
    SDL_SetModState(SDL_KMOD_LALT);
    r.check((read_pad0().buttons & kStart) == 0, "with Alt held the game does not see START");
    // Cleared before the release, so that no later test runs with Alt held.
    SDL_SetModState(SDL_KMOD_NONE);
    key(SDL_SCANCODE_RETURN, false);
    display_key(SDLK_RETURN, SDL_KMOD_LALT);
    r.check(settings_get_int("display.fullscreen") != fullscreen, "Alt+Enter flips display.fullscreen");
    display_key(SDLK_F11, SDL_KMOD_NONE);
    r.check(settings_get_int("display.fullscreen") == fullscreen, "F11 flips it back");
    display_key(SDLK_RETURN, SDL_KMOD_NONE);
    r.check(settings_get_int("display.fullscreen") == fullscreen, "Enter alone does not toggle fullscreen");
}

void clamps(SelftestReporter& r) {
    // These values come out differently in the two clamps: stick x 106 becomes 48 or 49, and C
    // stick y 83 becomes 23 or 22. The checks further down tell the clamps apart by these numbers.
    PadStatus fixture{};
    fixture.stick_x = 106, fixture.stick_y = 69, fixture.cstick_x = -127, fixture.cstick_y = 83;
    fixture.trigger_l = 200;
    PadStatus sdk = clamp_one(fixture, pad_clamp_sdk);
    r.check(sdk.stick_x == 48 && sdk.stick_y == 28 && sdk.cstick_x == -38 && sdk.cstick_y == 23 && sdk.trigger_l == 150,
            "the SDK's clamp (the game's PadClamp): stick 106,69 is 48,28, C stick -127,83 is -38,23, trigger 200 is "
            "150");
    PadStatus standard = clamp_one(fixture, pad_clamp_standard);
    r.check(standard.stick_x == 49 && standard.stick_y == 28 && standard.cstick_x == -38 && standard.cstick_y == 22 &&
                standard.trigger_l == 150,
            "Platform's clamp rescales first: stick 49,28, C stick -38,22, the trigger the same");
    input_set_pad_override(0, 106, 69, -127, 83, 0, 0);
    PadStatus raw{}, first{}, second{};
    read_clamped(&raw, &first, &second);
    r.check(raw.stick_x == 106 && raw.stick_y == 69 && raw.cstick_x == -127 && raw.cstick_y == 83,
            "the injected values arrive unchanged");
    r.check(same_sticks(first, clamp_one(raw, pad_clamp_sdk)) && first.stick_x == 48,
            "injected input (autoplay, a script, a tape) takes the SDK's clamp on port 0");
    // second is clamped from the same raw values, yet must match the other clamp, because the
    // first clamp used up the note.
    r.check(same_sticks(second, clamp_one(raw, pad_clamp_standard)) && second.stick_x == 49,
            "the note is taken once: the next entry clamped (port 1) gets Platform's");
    input_set_scripted_clamp_sdk(0);
    read_clamped(&raw, &first, &second);
    r.check(first.stick_x == 49 && first.stick_y == 28,
            "--scripted-clamp platform: injected input takes Platform's clamp (older input tapes)");
    // Back to the SDK clamp for injected input, which the C stick check below depends on.
    input_set_scripted_clamp_sdk(1);
    if (platform_get_window() != nullptr) {
        platform_poll_events();
        // The keyboard moves the main stick while the override still holds the C stick.
        key(SDL_SCANCODE_A, true);
        read_clamped(&raw, &first, &second);
        const PadStatus standard_raw = clamp_one(raw, pad_clamp_standard), sdk_raw = clamp_one(raw, pad_clamp_sdk);
        // A stick x other than 106 shows that the key replaced the override on the main stick;
        // without that the clamp check would say nothing about a device.
        r.check(raw.stick_x != 106 && first.stick_x == standard_raw.stick_x && first.stick_y == standard_raw.stick_y,
                "a stick pair a device changed takes Platform's clamp");
        r.check(first.cstick_x == sdk_raw.cstick_x && first.cstick_y == sdk_raw.cstick_y && first.cstick_y == 23,
                "the untouched C stick keeps the SDK's");
        key(SDL_SCANCODE_A, false);
        platform_poll_events();
    } else {
        r.skip("a stick pair a device changed takes Platform's clamp; the untouched C stick keeps the SDK's (needs a "
               "window for the keyboard's stick)");
    }
    char error[16];
    // Parsing an empty script also drops the override, so the sticks have to read 0 in the check
    // below.
    input_script_parse("", error, sizeof error);
    read_clamped(&raw, &first, &second);
    r.check(input_take_scripted_clamp_flags() == 0 && first.stick_x == 0 && first.stick_y == 0,
            "without injected input nothing is noted");
}

}  // namespace

int selftest_input() {
    SelftestReporter r;
    scripts(r);
    if (platform_get_window() != nullptr) {
        keys(r);
        alt(r);
    } else {
        r.skip("the default keyboard bindings, and START, Alt+Enter and F11 with Alt held (needs a window for key "
               "events)");
    }
    clamps(r);
    return r.failures();
}
