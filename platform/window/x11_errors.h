#pragma once
// X errors that a window manager's own timing causes, which end no run.
#include <cstdint>

namespace platform::window {

// With SDL's X11 driver running: a BadWindow error from then on, and a BadDrawable
// error about the watched window, are logged once and ignored, and every other error
// goes to the handler that was there before (Xlib's own ends the process). A window
// manager may destroy the frame around the window while SDL still asks about it: SDL
// translates a move from the frame's corner. A present on its way when another program
// destroyed the window draws into it after it is gone.
// Does nothing under another driver, or when Xlib is not loaded.
void tolerate_vanished_x11_windows();

// Watches `window` (an XID; 0 stops) for its destruction: after its DestroyNotify,
// SDL is handed none of its events (on one, SDL would wait for good for a map that
// never comes) and x11_destroyed_window() answers it (0 before). SDL destroys a
// window itself when it makes it anew under another XID: the caller tells the two apart.
void watch_x11_window(uint64_t window);
uint64_t x11_destroyed_window();

// The X server that ended, or a connection to it that broke, ends the run as a close
// would: with this set on SDL's display, Xlib no longer ends the process there, and
// x11_connection_lost() answers true once the connection is gone. Any thread.
void survive_x11_connection_loss(void* display);
bool x11_connection_lost();
// False when the connection of `display` (SDL's) is lost, found so by reading what the
// server sent without waiting, where Xlib survives the loss: a request that waits for
// its answer would crash on a connection that is gone. Main thread.
bool x11_connection_holds(void* display);
// Whether the X server of DISPLAY takes a new connection: after a lost one, true says
// that the server runs on and closed this program's connection (xkill asks it to).
// Main thread.
bool x11_server_still_answers();
// Whether Xlib, loaded, finds no X server at DISPLAY any more. Main thread.
bool x11_server_gone();

// Once the run's end is decided (its exit code, and a sentence that lives to the
// process's end, or null): a connection to the X server other than SDL's display
// and a message box's (SDL keeps a second one, and opens more for a while to ask
// about the screens) lost from then on ends the process at once with that code and
// sentence, where Xlib would end it with 1 and a line of its own. Main thread.
void end_process_when_x11_lost(int exit_code, const char* words);

// While a message box waits at the end of a run (exit_code 0 or more; -1 when it is
// gone; kBoxRunGoesOn below): the box's own connection to the X server, lost, ends the process that shows
// the box at once with that code, instead of Xlib's exit running the static
// destructors beside threads still going (or, in the copy SDL forks to show the box,
// without them). A forked box's end returns to the run as a failed box. Main thread.
void end_run_when_x11_box_display_lost(int exit_code);
// The exit code for a box after whose close the run goes on (another dialog comes):
// its display lost ends only the copy SDL forked to show it, without a word, and the
// run learns of it from the box's failure.
constexpr int kBoxRunGoesOn = -2;

}  // namespace platform::window
