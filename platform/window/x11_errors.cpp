#include "platform/window/x11_errors.h"

#include <SDL3/SDL_system.h>
#include <SDL3/SDL_video.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/base/log.h"
#include "platform/os/os_library.h"

namespace platform::window {
namespace {

const LogModule kLog{"platform::window"};

// SDL loads Xlib itself; the handler is set through that same library.
constexpr const char* kXlib = "libX11.so.6";

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using SetIoErrorExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
std::atomic<XErrorHandler> g_previous{nullptr};
std::atomic<bool> g_told{false};
std::atomic<uint64_t> g_watched{0};
std::atomic<uint64_t> g_destroyed{0};
std::atomic<bool> g_connection_lost{false};

bool on_x11_event(void*, XEvent* event) {
    const uint64_t watched = g_watched.load();
    if (watched == 0 || event->xany.window != watched) return true;
    if (event->type == DestroyNotify && event->xdestroywindow.window == watched) {  // itself, not a child
        g_destroyed = watched;
        return true;
    }
    return g_destroyed.load() != watched;
}

int on_x11_error(Display* display, XErrorEvent* error) {
    // A present that was on its way when another program destroyed the window draws
    // into a drawable that is gone.
    const uint64_t watched = g_watched.load();
    const bool our_window_gone =
        error->error_code == BadDrawable && watched != 0 && error->resourceid == watched;
    if (error->error_code == BadWindow || our_window_gone) {
        // No Xlib call here: Xlib forbids them inside its error handler.
        if (!g_told.exchange(true))
            kLog.info("an X window vanished while asked about (request {}); carried on",
                      static_cast<int>(error->request_code));
        return 0;
    }
    const XErrorHandler previous = g_previous.load();
    return previous != nullptr ? previous(display, error) : 0;
}

// Instead of Xlib's exit: no Xlib call here, the connection is gone; the event pump
// ends the run, and Xlib's later calls on the display do nothing.
void on_x11_connection_lost(Display*, void*) { g_connection_lost = true; }
// Xlib's own handler ends the process: on SDL's display this one returns, and the exit
// handler above keeps the process; on any other display Xlib still ends it.
std::atomic<Display*> g_sdl_display{nullptr};
std::atomic<XIOErrorHandler> g_previous_io{nullptr};
int on_x11_io_error(Display* display) {
    if (display == g_sdl_display.load()) return 0;
    const XIOErrorHandler previous = g_previous_io.load();
    if (previous != nullptr) return previous(display);
    std::exit(1);
}

}  // namespace

void survive_x11_connection_loss(void* display) {
    g_connection_lost = false;
    if (display == nullptr) return;
    // Xlib before 1.7 has no such handler: it ends the process itself.
    auto set_handler =
        reinterpret_cast<SetIoErrorExitHandler>(os::loaded_library_symbol(kXlib, "XSetIOErrorExitHandler"));
    if (set_handler != nullptr) set_handler(static_cast<Display*>(display), on_x11_connection_lost, nullptr);
    auto set_io_handler = reinterpret_cast<SetIoErrorHandler>(os::loaded_library_symbol(kXlib, "XSetIOErrorHandler"));
    if (set_handler == nullptr || set_io_handler == nullptr) return;
    g_sdl_display = static_cast<Display*>(display);
    const XIOErrorHandler previous = set_io_handler(on_x11_io_error);
    if (previous != on_x11_io_error) g_previous_io = previous;  // a second window keeps the first chain
}

bool x11_connection_lost() { return g_connection_lost.load(); }

void tolerate_vanished_x11_windows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    auto set_handler = reinterpret_cast<SetErrorHandler>(os::loaded_library_symbol(kXlib, "XSetErrorHandler"));
    if (set_handler == nullptr) return;
    g_told = false;  // once for each start
    const XErrorHandler previous = set_handler(on_x11_error);
    if (previous != on_x11_error) g_previous = previous;  // a second start keeps the first chain
}

void watch_x11_window(uint64_t window) {
    g_destroyed = 0;
    g_watched = window;
    SDL_SetX11EventHook(window != 0 ? on_x11_event : nullptr, nullptr);
}

uint64_t x11_destroyed_window() { return g_destroyed.load(); }

}  // namespace platform::window
