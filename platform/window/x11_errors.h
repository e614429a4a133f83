#pragma once
// X errors that a window manager's own timing causes, which end no run.

namespace platform::window {

// With SDL's X11 driver running: a BadWindow error from then on is logged once and
// ignored, and every other error goes to the handler that was there before (Xlib's
// own ends the process). A window manager may destroy the frame around the window
// while SDL still asks about it: SDL translates a move from the frame's corner.
// Does nothing under another driver, or when Xlib is not loaded.
void tolerate_vanished_x11_windows();

}  // namespace platform::window
