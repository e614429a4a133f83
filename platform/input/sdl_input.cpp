/*
 * Turns SDL events into the router's own event types and decides what the mouse cursor looks like.
 * Each translated event goes to route_event together with the SDL event it came from, while event
 * types without a case are dropped. Mouse events also record a time, which the cursor code
 * compares with the clock to hide an idle cursor. The mode itself is cached by update_cursor, so
 * mouse events between two of its calls act on the last queried mode. Gamepads enter the router
 * with a snapshot of their current buttons and axes, scaled by the same function as later axis
 * events.
 */
#include "platform/input/sdl_input.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_touch.h>

#include "platform/imgui/imgui_glue.h"
#include "platform/window/window.h"

namespace platform::input {
namespace {

constexpr uint64_t kAutoHideNs = 2'000'000'000;
constexpr uint32_t kFirstTriggerAxis = 4;

// Last state applied through SDL, kept so that SDL is called on changes only. The mode is the last
// answer of query_cursor_mode.
CursorMode g_cursor_mode_now = Visible;
bool g_cursor_shown = true;
bool g_relative_on = false;
uint64_t g_last_mouse_activity = 0;

// NoOpinion, Hidden and Relative all hide the cursor. In AutoHide, activity at 5 s keeps it shown
// until just before 7 s. Without a window the cached flags stay untouched, so a later call still
// applies the change.
void apply_cursor_mode(uint64_t now) {
    SDL_Window* window = window::get_window();
    if (window == nullptr) return;
    const bool shown = g_cursor_mode_now == Visible ||
                       (g_cursor_mode_now == AutoHide && now < g_last_mouse_activity + kAutoHideNs);
    const bool relative = g_cursor_mode_now == Relative;
    // Must come before the early return below: going from Hidden to Relative leaves the cursor
    // hidden, yet relative mode still has to be switched on.
    if (relative != g_relative_on) {
        SDL_SetWindowRelativeMouseMode(window, relative);
        g_relative_on = relative;
    }
    if (shown == g_cursor_shown) return;
    if (shown) SDL_ShowCursor();
    else SDL_HideCursor();
    g_cursor_shown = shown;
    // The menu would otherwise set a cursor shape again and bring it back.
    imgui::suppress_cursor_changes(!shown);
}

// Brings an auto-hidden cursor back at once, without waiting for update_cursor. It can't hide one,
// because the time passed equals the activity just stored.
void note_mouse_activity(uint64_t timestamp) {
    g_last_mouse_activity = timestamp;
    if (g_cursor_mode_now == AutoHide) apply_cursor_mode(timestamp);
}

uint16_t modifiers_now() {
    return static_cast<uint16_t>(SDL_GetModState());
}

void route(uint64_t timestamp, SourceHandle source, Payload payload, const SDL_Event& event) {
    route_event({source, timestamp, std::move(payload)}, &event);
}

SourceHandle gamepad_handle(SDL_JoystickID which) {
    const uint64_t id = gamepad_source(which);
    return {id, Gamepad, 0};
}

// SDL gives finger positions and movement as fractions of the window, so both are scaled by its
// size: x 0.5 in a window 1280 wide becomes 640.
PointerEvent finger_event(const SDL_TouchFingerEvent& f, uint32_t phase) {
    const PlatformWindowSize size = window::get_window_size();
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    return {static_cast<uint64_t>(f.fingerID), phase, f.x * w, f.y * h, f.dx * w, f.dy * h, 0, f.pressure, 0};
}

}  // namespace

// The negative range is one step longer than the positive: -32768 / 32767 falls just below -1 and
// is clamped. Triggers, from axis 4 on, rest at 0 and never report less.
float normalize_gamepad_axis(uint32_t axis, int16_t raw) {
    const float v = static_cast<float>(raw) / 32767.0f;
    const float low = axis >= kFirstTriggerAxis ? 0.0f : -1.0f;
    if (v > 1.0f) return 1.0f;
    if (v < low) return low;
    return v;
}

void translate_sdl_event(const SDL_Event& event) {
    const uint64_t ts = event.common.timestamp;
    switch (event.type) {
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP: {
        const SDL_KeyboardEvent& k = event.key;
        route(ts, keyboard_source(),
              KeyEvent{static_cast<uint32_t>(k.scancode), static_cast<uint32_t>(k.key), static_cast<uint16_t>(k.mod),
                       k.down ? uint8_t{1} : uint8_t{0}, k.repeat ? uint8_t{1} : uint8_t{0}},
              event);
        break;
    }
    case SDL_EVENT_TEXT_EDITING:
        route(ts, keyboard_source(),
              TextEditEvent{event.edit.text ? event.edit.text : "", event.edit.start, event.edit.length}, event);
        break;
    case SDL_EVENT_TEXT_INPUT:
        route(ts, keyboard_source(), TextEvent{event.text.text ? event.text.text : ""}, event);
        break;
    case SDL_EVENT_MOUSE_MOTION: {
        const SDL_MouseMotionEvent& m = event.motion;
        if (m.which == SDL_TOUCH_MOUSEID) break;  // touch arrives as finger events
        note_mouse_activity(ts);
        route(ts, mouse_source(), PointerEvent{0, Motion, m.x, m.y, m.xrel, m.yrel, 0, 0.0f, modifiers_now()}, event);
        break;
    }
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: {
        const SDL_MouseButtonEvent& m = event.button;
        // SDL also makes mouse events out of touches; passing them on would report one tap as both
        // a finger and a mouse press.
        if (m.which == SDL_TOUCH_MOUSEID) break;
        note_mouse_activity(ts);
        const uint32_t phase = m.down ? Down : Up;
        route(ts, mouse_source(), PointerEvent{0, phase, m.x, m.y, 0.0f, 0.0f, m.button, 0.0f, modifiers_now()}, event);
        break;
    }
    case SDL_EVENT_MOUSE_WHEEL: {
        const SDL_MouseWheelEvent& w = event.wheel;
        if (w.which == SDL_TOUCH_MOUSEID) break;
        note_mouse_activity(ts);
        // Undoes the flipped direction, then turns y around so that positive dy scrolls down: y 1
        // gives dy -1 normally and 1 when flipped.
        const float m = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        route(ts, mouse_source(), WheelEvent{w.mouse_x, w.mouse_y, m * w.x, -m * w.y, modifiers_now()}, event);
        break;
    }
    case SDL_EVENT_GAMEPAD_AXIS_MOTION: {
        const SDL_GamepadAxisEvent& a = event.gaxis;
        route(ts, gamepad_handle(a.which), AxisEvent{a.axis, normalize_gamepad_axis(a.axis, a.value)}, event);
        break;
    }
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP: {
        const SDL_GamepadButtonEvent& b = event.gbutton;
        route(ts, gamepad_handle(b.which), ButtonEvent{b.button, b.down ? uint8_t{1} : uint8_t{0}}, event);
        break;
    }
    case SDL_EVENT_FINGER_DOWN:
        route(ts, touch_source(), finger_event(event.tfinger, Down), event);
        break;
    case SDL_EVENT_FINGER_UP:
        route(ts, touch_source(), finger_event(event.tfinger, Up), event);
        break;
    case SDL_EVENT_FINGER_MOTION:
        route(ts, touch_source(), finger_event(event.tfinger, Motion), event);
        break;
    case SDL_EVENT_FINGER_CANCELED:
        route(ts, touch_source(), finger_event(event.tfinger, Cancel), event);
        break;
    default:
        break;
    }
}

// Button n becomes bit n, so button 3 sets 0x8. A gamepad that isn't open yields the zeroed state,
// as if nothing were held.
binding::DeviceState snapshot_gamepad(uint32_t instance_id) {
    binding::DeviceState state{};
    SDL_Gamepad* pad = SDL_GetGamepadFromID(instance_id);
    if (pad == nullptr) return state;
    for (int n = 0; n < 26; ++n) {
        if (SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(n))) state.gamepad_buttons |= 1u << n;
    }
    for (int n = 0; n < 6; ++n) {
        state.axes[n] = normalize_gamepad_axis(static_cast<uint32_t>(n),
                                               SDL_GetGamepadAxis(pad, static_cast<SDL_GamepadAxis>(n)));
    }
    return state;
}

SourceHandle on_gamepad_added(uint32_t instance_id) {
    const char* name = SDL_GetGamepadNameForID(instance_id);
    return add_gamepad_source(instance_id, name ? name : "Controller", snapshot_gamepad(instance_id));
}

void on_gamepad_removed(uint32_t instance_id) {
    remove_gamepad_source(instance_id);
}

void on_gamepad_remapped(uint32_t instance_id) {
    gamepad_remapped(instance_id);
}

// Needs calling regularly, even without events: this is where an idle cursor gets hidden once its
// time runs out. The clock is the one SDL stamps events with, so the two times compare directly.
void update_cursor() {
    const uint64_t now = SDL_GetTicksNS();
    g_cursor_mode_now = query_cursor_mode();
    apply_cursor_mode(now);
}

}  // namespace platform::input
