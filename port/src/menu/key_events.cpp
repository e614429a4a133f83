/*
 * Feeds made-up key presses and releases into SDL's event queue, tracking the held modifiers
 * itself so that each event carries a matching modifier state.
 */
#include "port/src/menu/key_events.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include "platform/start/platform.h"

namespace menu {
namespace {

SDL_Keymod g_held = SDL_KMOD_NONE;

SDL_Keymod modifier_of(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_LCTRL: return SDL_KMOD_LCTRL;
        case SDL_SCANCODE_RCTRL: return SDL_KMOD_RCTRL;
        case SDL_SCANCODE_LSHIFT: return SDL_KMOD_LSHIFT;
        case SDL_SCANCODE_RSHIFT: return SDL_KMOD_RSHIFT;
        case SDL_SCANCODE_LALT: return SDL_KMOD_LALT;
        case SDL_SCANCODE_RALT: return SDL_KMOD_RALT;
        case SDL_SCANCODE_LGUI: return SDL_KMOD_LGUI;
        case SDL_SCANCODE_RGUI: return SDL_KMOD_RGUI;
        default: return SDL_KMOD_NONE;
    }
}

}  // namespace

void key_event_push(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.timestamp = SDL_GetTicksNS();
    SDL_Window* window = platform_get_window();
    e.key.windowID = window ? SDL_GetWindowID(window) : 0;
    e.key.scancode = code;
    // Looked up before g_held changes, so a modifier key's own press does not affect its own key
    // code.
    e.key.key = SDL_GetKeyFromScancode(code, g_held, true);
    const SDL_Keymod modifier = modifier_of(code);
    // Left and right have separate bits: releasing left Shift leaves a held right Shift set.
    g_held = static_cast<SDL_Keymod>(down ? g_held | modifier : g_held & ~modifier);
    e.key.mod = g_held;
    e.key.down = down;
    SDL_PushEvent(&e);
}

// Without this, a modifier whose release is never pushed would stay set in later events.
void key_events_forget_modifiers() { g_held = SDL_KMOD_NONE; }

}  // namespace menu
