#include "platform/window/x11_errors.h"

#include <SDL3/SDL_system.h>
#include <SDL3/SDL_video.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>

#include "platform/base/log.h"
#include "platform/os/os_library.h"

namespace platform::window {
namespace {

const LogModule kLog{"platform::window"};

// SDL loads Xlib itself; the handler is set through that same library.
constexpr const char* kXlib = "libX11.so.6";

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
std::atomic<XErrorHandler> g_previous{nullptr};
std::atomic<bool> g_told{false};
std::atomic<uint64_t> g_watched{0};
std::atomic<uint64_t> g_destroyed{0};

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

}  // namespace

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
