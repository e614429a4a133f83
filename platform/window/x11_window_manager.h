#pragma once
// Whether an X server has a window manager, which is who makes a window fullscreen
// there on request.

namespace platform::window {

// True when the X server of `display` (an Xlib Display*, SDL's) runs no window
// manager: no window of the server's root names itself the manager's check window.
// False when that cannot be asked (another video driver, Xlib not loaded, no display).
// Main thread.
bool x11_without_window_manager(void* display);

// True when a window manager has put `window` (an XID on `display`) into a frame of
// its own: its parent is no longer the root. False when that cannot be asked.
// Main thread.
bool x11_framed(void* display, uint64_t window);

// Moves `window` (an XID on `display`) so that its drawing area's corner lands at
// (x, y) of the root: by its frame's corner, as a manager takes a move, where a
// manager frames it. SDL would place it by the frame it saw when the window was
// shown, which a manager that came or went since has changed. Main thread.
void x11_move_window(void* display, uint64_t window, int x, int y);

// Takes off `window` (an XID on `display`) what a manager that ended left there: its
// state list (fullscreen among it) and its frame's extents. SDL reads both from the
// window and would go on waiting for a manager's answer about fullscreen, and
// placing the window by a frame that is gone. Waits until the server has it.
// Main thread.
void x11_forget_window_manager(void* display, uint64_t window);

}  // namespace platform::window
