#pragma once
// The input router: the one entry point for raw input. Events from SDL, from
// injected sources and from the router itself are routed to layers ordered by
// priority, with per-layer press consistency (the layers that saw a press see
// its release, unless cancelled first), source claims, held-input state per
// source and the cursor mode decision.
//
// Threads: main thread only. Re-entrancy from layer callbacks is handled by
// deferring list changes until no callback runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/input/device_state.h"

union SDL_Event;

namespace platform::input {

enum SourceKind : uint32_t { Keyboard = 0, Mouse = 1, Gamepad = 2, Touch = 3 };

struct SourceHandle {
    uint64_t id;
    uint32_t kind;
    uint32_t injected;
};

struct Source;

struct KeyEvent {
    uint32_t scancode;
    uint32_t keycode;
    uint16_t modifiers;
    uint8_t down;
    uint8_t repeat;
};
struct ButtonEvent {
    uint32_t button;
    uint8_t down;
};
struct AxisEvent {
    uint32_t axis;
    float value;
};
enum PointerPhase : uint32_t { Motion = 0, Down = 1, Up = 2, Cancel = 3 };
struct PointerEvent {
    uint64_t id;
    uint32_t phase;
    float x, y, dx, dy;
    uint8_t button;
    float pressure;
    uint16_t modifiers;
};
struct WheelEvent {
    float x, y, dx, dy;
    uint16_t modifiers;
};
struct TextEvent {
    std::string text;
};
struct TextEditEvent {
    std::string text;
    int32_t start;
    int32_t length;
};
struct CancelEvent {};
enum DeviceChange : uint32_t { Added = 0, Removed = 1, Remapped = 2 };
struct DeviceEvent {
    uint32_t change;
};

using Payload = std::variant<KeyEvent, ButtonEvent, AxisEvent, PointerEvent, WheelEvent, TextEvent, TextEditEvent,
                             CancelEvent, DeviceEvent>;

struct Event {
    SourceHandle source;
    uint64_t timestamp;  // ns of the SDL clock; 0 is filled in when routed
    Payload payload;
};

enum CursorMode : int { NoOpinion = 0, Visible = 1, AutoHide = 2, Hidden = 3, Relative = 4 };

struct Layer {
    const char* name;
    int32_t priority;  // higher sees events first
    int (*on_event)(const Event* event, void* user);  // 1 consumes where consuming applies
    bool (*claims_source)(const Source* source, void* user);
    int (*cursor_mode)(void* user);
    void* user;
    bool enabled;
};

uint64_t add_layer(const Layer& layer);
void remove_layer(uint64_t layer_id);
void set_layer_enabled(uint64_t layer_id, bool enabled);
void post_deferred(std::function<void()> action);
void flush_deferred();

SourceHandle add_source(uint32_t kind, const char* name);
void remove_source(uint64_t source_id);
void push_event(Event event);
void route_event(Event event, const SDL_Event* platform_event);

SourceHandle add_gamepad_source(uint32_t instance_id, const char* name, const binding::DeviceState& snapshot);
void remove_gamepad_source(uint32_t instance_id);
void gamepad_remapped(uint32_t instance_id);

SourceHandle keyboard_source();
SourceHandle mouse_source();
SourceHandle touch_source();
std::vector<SourceHandle> active_sources();
std::optional<SourceHandle> find_source(uint64_t source_id);
uint64_t gamepad_source(uint32_t instance_id);
uint32_t source_device_id(uint64_t source_id);
bool button_down(uint64_t source_id, uint32_t button);
float axis_value(uint64_t source_id, uint32_t axis);
bool source_claimed_above(uint64_t source_id, int32_t priority);
CursorMode query_cursor_mode();
const SDL_Event* current_platform_event();

// The source's name and kind as layers see it in claims_source.
const std::string& source_name(const Source* source);
SourceHandle source_handle(const Source* source);

// Updates a held-input state by one event (the rules every state keeper shares).
void apply_event(binding::DeviceState& state, const Event& event);

namespace detail {
// Cancels what the keyboard, mouse and touch hold: the window lost focus.
void focus_lost();
}  // namespace detail

}  // namespace platform::input
