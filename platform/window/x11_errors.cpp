#include "platform/window/x11_errors.h"

#include <SDL3/SDL_system.h>
#include <SDL3/SDL_video.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/log.h"
#include "platform/os/os_exit.h"
#include "platform/os/os_library.h"
#include "platform/os/os_signals.h"
#include "platform/window/x11_library.h"

namespace platform::window {
namespace {

const LogModule kLog{"platform::window"};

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

// The run's end once it is decided (-1 before): its exit code and its sentence or none.
std::atomic<int> g_decided_exit_code{-1};
std::atomic<const char*> g_decided_words{nullptr};

// The exit code of the run a message box waits at the end of, or -1; and the process
// that shows it (SDL shows a box from a copy it forks, whose id differs).
std::atomic<int> g_box_exit_code{-1};
std::atomic<int> g_box_owner{0};

bool in_box_copy() { return g_box_exit_code.load() != -1 && os::process_id() != g_box_owner.load(); }

int on_x11_error(Display* display, XErrorEvent* error) {
    // In the box's own copy every error is the box's: its window destroyed by another
    // program (xdotool windowclose) leaves it drawing into nothing. One sentence, and
    // the copy ends as the box's close would; the run learns of it from the box's end.
    if (in_box_copy()) {
        const int code = g_box_exit_code.load();
        if (code == kBoxRunGoesOn)
            std::fprintf(stderr, "talvor_qz: the message box was closed by another program: the start goes on as "
                                 "after its close\n");
        else
            std::fprintf(stderr,
                         "talvor_qz: the message box was closed by another program: the run ends as the box's close "
                         "would have ended it (exit code %d)\n",
                         code);
        os::exit_copy_at_once(1);
    }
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
// A connection opened only to ask whether the X server still answers.
std::atomic<Display*> g_probe_display{nullptr};
int on_x11_io_error(Display* display) {
    if (display == g_sdl_display.load() || display == g_probe_display.load()) return 0;
    // The box's own connection: Xlib's exit would run the static destructors beside
    // threads still going. The run was over when the box came; it ends as it would have.
    // SDL shows a box from a copy of the process: where the run goes on after the box,
    // that copy ends alone (shown in the process itself, the run ends with it).
    if (g_box_exit_code.load() == kBoxRunGoesOn) os::exit_copy_at_once(1);
    if (const int code = g_box_exit_code.load(); code >= 0) {
        std::fprintf(stderr,
                     "talvor_qz: the connection to the display was lost while a message box waited: the run ends "
                     "as the box's close would have ended it (exit code %d)\n",
                     code);
        // A forked copy's C streams hold the run's own output too: not written twice.
        if (in_box_copy()) os::exit_copy_at_once(code);
        os::exit_at_once(code);
    }
    // Another of SDL's connections, lost in the teardown: Xlib ends the process when
    // this returns, so it ends here as the run would have.
    if (const int code = g_decided_exit_code.load(); code >= 0) {
        if (const char* words = g_decided_words.load()) std::fprintf(stderr, "%s\n", words);
        os::exit_at_once(code);
    }
    const XIOErrorHandler previous = g_previous_io.load();
    if (previous != nullptr) return previous(display);
    std::exit(1);
}

// Xlib's handler for a lost connection is one for the whole process.
void install_io_error_handler() {
    auto set_io_handler = xlib<SetIoErrorHandler>("XSetIOErrorHandler");
    if (set_io_handler == nullptr) return;
    const XIOErrorHandler previous = set_io_handler(on_x11_io_error);
    if (previous != on_x11_io_error) g_previous_io = previous;  // a second window keeps the first chain
}

}  // namespace

void survive_x11_connection_loss(void* display) {
    g_connection_lost = false;
    os::ignore_broken_pipes();
    if (display == nullptr) return;
    // Xlib before 1.7 has no such handler: it ends the process itself.
    auto set_handler = xlib<SetIoErrorExitHandler>("XSetIOErrorExitHandler");
    if (set_handler == nullptr) return;
    set_handler(static_cast<Display*>(display), on_x11_connection_lost, nullptr);
    g_sdl_display = static_cast<Display*>(display);
    install_io_error_handler();
}

void end_run_when_x11_box_display_lost(int exit_code) {
    // SDL's box loads Xlib itself when no window was made before it.
    const bool box = exit_code >= 0 || exit_code == kBoxRunGoesOn;
    if (box && !os::keep_library_loaded(kXlib)) return;
    g_box_owner = os::process_id();
    g_box_exit_code = exit_code;
    if (!box) return;
    install_io_error_handler();
    // A box shown before any window of SDL's has no error handler of ours yet.
    if (auto set_handler = xlib<SetErrorHandler>("XSetErrorHandler")) {
        const XErrorHandler previous = set_handler(on_x11_error);
        if (previous != on_x11_error) g_previous = previous;
    }
}

void end_process_when_x11_lost(int exit_code, const char* words) {
    g_decided_words = words;
    g_decided_exit_code = exit_code;
    install_io_error_handler();  // where Xlib is loaded: SDL's second connection may be the first to meet the end
}

bool x11_connection_lost() { return g_connection_lost.load(); }

bool x11_connection_holds(void* display) {
    using EventsQueued = int (*)(Display*, int);
    auto queued = xlib<EventsQueued>("XEventsQueued");
    if (display == nullptr || queued == nullptr || g_connection_lost) return false;
    queued(static_cast<Display*>(display), QueuedAfterReading);
    return !g_connection_lost;
}

namespace {

enum class ServerAnswer { not_asked, answers, silent };

// Asked with Xlib only where it is loaded: a run on another video driver has no X server.
ServerAnswer ask_x11_server() {
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    auto open = xlib<OpenDisplay>("XOpenDisplay");
    auto close = xlib<CloseDisplay>("XCloseDisplay");
    auto set_handler = xlib<SetIoErrorExitHandler>("XSetIOErrorExitHandler");
    if (open == nullptr || close == nullptr || set_handler == nullptr) return ServerAnswer::not_asked;
    Display* display = open(nullptr);
    if (display == nullptr) return ServerAnswer::silent;
    // A server that ends while it is asked ends this connection alone.
    g_probe_display = display;
    set_handler(display, [](Display*, void*) {}, nullptr);
    close(display);
    g_probe_display = nullptr;
    return ServerAnswer::answers;
}

}  // namespace

bool x11_server_still_answers() { return ask_x11_server() == ServerAnswer::answers; }

bool x11_server_gone() { return ask_x11_server() == ServerAnswer::silent; }

void tolerate_vanished_x11_windows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    auto set_handler = xlib<SetErrorHandler>("XSetErrorHandler");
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
