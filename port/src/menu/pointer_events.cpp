/*
 * Builds SDL mouse events by hand and pushes them into SDL's queue, where the event loop meets
 * them like those of a real mouse. Each function starts from a zeroed event, so fields it does not
 * set stay 0.
 */
#include "port/src/menu/pointer_events.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_timer.h>

#include <cstdint>

#include "platform/start/platform.h"

namespace menu {
namespace {

// Without a window the events carry ID 0, which names no window.
uint32_t window_id() {
    SDL_Window* window = platform_get_window();
    return window ? SDL_GetWindowID(window) : 0;
}

}  // namespace

void pointer_motion_push(float x, float y) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.timestamp = SDL_GetTicksNS();
    e.motion.windowID = window_id();
    e.motion.x = x;
    e.motion.y = y;
    // SDL copies the event into its queue, so a local is enough.
    SDL_PushEvent(&e);
}

void pointer_button_push(float x, float y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.timestamp = SDL_GetTicksNS();
    e.button.windowID = window_id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = down;
    // Each press counts as a single click.
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void pointer_wheel_push(float x, float y, float notches) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_WHEEL;
    e.wheel.timestamp = SDL_GetTicksNS();
    e.wheel.windowID = window_id();
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.y = notches;
    e.wheel.mouse_x = x;
    e.wheel.mouse_y = y;
    SDL_PushEvent(&e);
}

}  // namespace menu
