#pragma once
// The menu library's platform glue for SDL3: SDL events into the library's input
// queue (mouse, wheel, keys, modifiers, text, focus), and per frame the display
// size, the time step, the mouse cursor shape and text-input on or off.
//
// Threads: main thread only, with the library's context current.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_video.h>

namespace platform::imgui::sdl3 {

bool init(SDL_Window* window);
void shutdown();
void new_frame();
// After the library's frame began, having taken the events given so far: the keyboard
// events held back for it are given now.
void frame_began();
// True when the event was one the library takes in.
bool process_event(const SDL_Event& event);
// Text input stays on while kept, also with no text field being edited: a window that
// starts a field by typing gets each letter as text, even the first ones after the
// field took the keys (the system's text input misses keys while it starts).
void keep_text_input(bool on);

}  // namespace platform::imgui::sdl3
