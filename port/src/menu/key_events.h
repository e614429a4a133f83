#pragma once
// Key events pushed into the window's queue as the keyboard makes them, for the menu
// script, the versus screens' test presses and --autoplay: one keyboard, so one set of
// held modifiers for all of them. Main thread only.
#include <SDL3/SDL_scancode.h>

namespace menu {

// A key going down or up: the key from the modifiers held before it, the event's
// modifiers with it, as SDL gives them (Left Alt down, then Return, is Alt+Return).
void key_event_push(SDL_Scancode code, bool down);
// Every modifier let go without an event, as a fresh keyboard: a new script starts so.
void key_events_forget_modifiers();

}  // namespace menu
