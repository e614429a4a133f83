#pragma once
// Reading a window's picture from the X server. Main thread only.
#include <cstdint>
#include <vector>

struct SDL_Window;

// The client area as RGBA (alpha 255), rows top to bottom. False when the window
// has no X11 handles, is not viewable, is 64 pixels or less on a side, or the
// server refuses the read.
bool x11_capture_window(SDL_Window* window, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);
