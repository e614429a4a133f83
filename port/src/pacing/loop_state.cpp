/*
 * Hands the platform's events to the registered watchers and keeps the paused state, the closed
 * state and the tick number that other modules ask for.
 */
#include "port/src/pacing/loop_state.h"

#include "platform/start/platform.h"
#include "port/src/pacing/frame_pacing.h"

namespace {

const PortEventWatcher* g_watchers = nullptr;
size_t g_watcher_count = 0;
int g_paused = 0;
int g_window_closed = 0;
int32_t g_frame_number = 0;

}  // namespace

void port_set_event_watchers(const PortEventWatcher* watchers, size_t count) {
    g_watchers = watchers;
    g_watcher_count = watchers ? count : 0;
}

int port_pump_events() {
    const PlatformEvent* events = platform_poll_events();
    if (!events) return g_window_closed ? 0 : 1;
    for (const PlatformEvent* event = events; event->type != kPlatformEventEnd; ++event) {
        for (size_t i = 0; i < g_watcher_count; ++i) g_watchers[i](event);
        if (event->type == kPlatformEventUnpaused) {
            g_paused = 0;
            // The time spent paused would otherwise look like a late schedule.
            VIRetraceResync();
        } else if (event->type == kPlatformEventPaused) {
            g_paused = 1;
        } else if (event->type == kPlatformEventExit) {
            // Stays set for later pumps until port_clear_window_closed; the rest of this list is
            // still handed out.
            g_window_closed = 1;
        }
    }
    return g_window_closed ? 0 : 1;
}

void port_clear_window_closed() { g_window_closed = 0; }

int port_is_paused() { return g_paused; }

void port_set_frame_number(int32_t n) { g_frame_number = n; }

int32_t port_frame_number() { return g_frame_number; }
