#pragma once
// What the frame loop tells the modules below it: the SDK event pump with the
// paused and closed state it keeps, and the number of the game tick in progress.
// Modules that wait inside a tick (frame generation's presents, an online
// session's stalls) pump too, so that the window stays alive.
//
// Threads: the main thread only.
#include <cstddef>
#include <cstdint>

struct PlatformEvent;

using PortEventWatcher = void (*)(const PlatformEvent* event);
// The watchers each event is handed to, in this order; the frame loop fills them
// at start-up. The array must stay valid (only the pointer is kept).
void port_set_event_watchers(const PortEventWatcher* watchers, size_t count);

// Hands this pass's SDK events to the watchers; 0 once the window was closed.
int port_pump_events();
// Forgets a closed window, as for a run in a window that is open again.
void port_clear_window_closed();
int port_is_paused();
// The number of the game tick in progress; the frame loop sets it before each tick.
void port_set_frame_number(int32_t n);
int32_t port_frame_number();
