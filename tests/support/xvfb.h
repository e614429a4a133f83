#pragma once
// A private X server for tests that open windows: Xvfb on the first free display,
// stopped by the destructor, or by the kernel when the thread that made it ends
// (so a crashed or killed test leaves no X server behind). It sets DISPLAY (and a
// private XDG_RUNTIME_DIR) in this process's environment, so that SDL in the test
// and child processes find it.
#include <string>

#include "tests/support/screen.h"

struct _XDisplay;  // Xlib's Display

namespace test_support {

class Xvfb {
public:
    explicit Xvfb(int width = 1280, int height = 1024);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }   // ":N"
    int pid() const { return pid_; }
    const std::string& error() const { return error_; }

    // Takes a PNG of the whole screen with ImageMagick's import; false with error() set on failure.
    bool screenshot(const std::string& png_path);
    // The whole screen's pixels straight from the server, without a file or another
    // process: for tests that look at the screen many times a second.
    bool read_screen(Screen* screen);

private:
    int pid_ = -1;
    int owner_ = -1;  // the process that started it: only that one stops it
    ::_XDisplay* connection_ = nullptr;  // for the screen reads of the process that started the server
    std::string display_;
    std::string error_;
    std::string old_display_;
};

// One X server of this size for the whole test process, started at its first use
// and stopped when the process ends: for fixtures whose tests each open their own
// windows and close them again, so that each test meets the same empty screen
// without paying for a server start of its own. DISPLAY is left as it was: the
// fixture points it at the server for its tests.
Xvfb& shared_xvfb(int width, int height);

// DISPLAY as this process has it ("" when unset), and setting it back to such a
// value ("" unsets it): for code that points DISPLAY at a server for a while.
std::string display_variable();
void set_display_variable(const std::string& display);

// A 0700 folder for XDG_RUNTIME_DIR (Mesa and SDL want one), created once per process.
void ensure_private_runtime_dir();

}  // namespace test_support
