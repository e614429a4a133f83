#pragma once
// Whether an X server has a window manager, which is who makes a window fullscreen
// there on request.

namespace platform::window {

// True when the X server of `display` (an Xlib Display*, SDL's) runs no window
// manager: no window of the server's root names itself the manager's check window.
// False when that cannot be asked (another video driver, Xlib not loaded, no display).
// Main thread.
bool x11_without_window_manager(void* display);

}  // namespace platform::window
