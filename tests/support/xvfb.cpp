#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/port_xlib.h"

namespace test_support {

namespace {

// The folder the process made for XDG_RUNTIME_DIR, for its death tests' children.
constexpr const char* kRuntimeDirVariable = "TALVOR_TEST_RUNTIME_DIR";
std::string g_runtime_dir_made;
pid_t g_runtime_dir_owner = 0;

// Starts Xvfb so that the kernel ends it when this process ends, however it
// ends (a crash, a signal, an exit without destructors); -1 on failure. It writes
// to /dev/null: with the test's output pipe as its own, a server left behind
// would hold CTest waiting until the test's time-out.
pid_t spawn_bound_to_this_process(std::vector<char*>& argv, int keep_fd) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the parent ended before the line above
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
    }
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd) close(fd);
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace

void ensure_private_runtime_dir() {
    static std::string dir = [] {
        // A death test's child, started again from the top, takes its parent's folder: it
        // ends without the exit handlers that would remove one of its own.
        const char* parents = std::getenv(kRuntimeDirVariable);
        if (in_a_death_test_child() && parents != nullptr && parents[0] == '/') return std::string(parents);
        std::string pattern = (std::filesystem::temp_directory_path() / "talvor-xdg-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return std::string();
        chmod(pattern.c_str(), 0700);
        setenv(kRuntimeDirVariable, pattern.c_str(), 1);
        g_runtime_dir_made = pattern;
        g_runtime_dir_owner = getpid();
        std::atexit([] {
            // Only by the process that made it: a forked child that exits leaves it to its parent.
            if (getpid() != g_runtime_dir_owner) return;
            std::error_code ignored;
            std::filesystem::remove_all(g_runtime_dir_made, ignored);
        });
        return pattern;
    }();
    if (!dir.empty()) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

Xvfb::Xvfb(int width, int height) {
    ensure_private_runtime_dir();
    old_display_ = display_variable();
    // Xvfb picks a free display itself and writes its number to the pipe once it
    // accepts connections, so parallel tests never share or race for a display.
    int ready[2];
    if (pipe(ready) != 0) {
        error_ = "No pipe for Xvfb's ready signal.";
        return;
    }
    std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: a server resets when its last client leaves, and a client that connects
    // while it resets (the next platform start of a test, on a busy machine) is refused.
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", geometry,
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = spawn_bound_to_this_process(argv, ready[1]);
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        error_ = "Xvfb could not be started; is the xvfb package installed?";
        return;
    }
    std::string number;
    pollfd fd{ready[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[16];
        ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        error_ = WIFEXITED(status) && WEXITSTATUS(status) == 127
                     ? "Xvfb could not be started; is the xvfb package installed?"
                     : "Xvfb did not report a display.";
        return;
    }
    number.erase(number.find('\n'));
    pid_ = pid;
    owner_ = getpid();
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

Xvfb::~Xvfb() {
    // A forked child (a death test) that exits runs the shared servers' destructors
    // too: the server belongs to the process that started it.
    if (pid_ > 0 && owner_ == getpid()) {
        if (connection_ != nullptr) XCloseDisplay(connection_);
        kill(pid_, SIGTERM);
        // A server that misses its SIGTERM (seen on a busy machine, asleep in its
        // event wait) would hold the test program until CTest's time-out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            usleep(20 * 1000);
        }
    }
    set_display_variable(old_display_);
}

std::string display_variable() {
    const char* display = getenv("DISPLAY");
    return display ? display : "";
}

void set_display_variable(const std::string& display) {
    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
}

Xvfb& shared_xvfb(int width, int height) {
    static std::map<std::pair<int, int>, std::unique_ptr<Xvfb>> servers;
    std::unique_ptr<Xvfb>& server = servers[{width, height}];
    if (!server || !server->running()) {
        // The constructor points DISPLAY at the new server; the fixture that uses it
        // sets DISPLAY for its own tests, so the rest of the process keeps its own.
        const std::string old = display_variable();
        server = std::make_unique<Xvfb>(width, height);
        set_display_variable(old);
    }
    return *server;
}

bool Xvfb::screenshot(const std::string& png_path) {
    if (pid_ < 0) {
        error_ = "Xvfb is not running.";
        return false;
    }
    ProgramOptions options;
    options.env_set["DISPLAY"] = display_;
    auto result = run_program({"/usr/bin/import", "-display", display_, "-window", "root", png_path}, options);
    if (result.exit_code != 0) {
        error_ = "import failed: " + result.err;
        return false;
    }
    return true;
}

namespace {

// The place of a channel's lowest bit and its width, from its mask.
struct Channel {
    int shift = 0;
    uint32_t max = 0;
};

Channel channel_of(unsigned long mask) {
    Channel c;
    if (mask == 0) return c;
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++c.shift;
    }
    c.max = static_cast<uint32_t>(mask);
    return c;
}

int to_8_bits(unsigned long pixel, const Channel& c) {
    if (c.max == 0) return 0;
    if (c.max == 255) return static_cast<int>((pixel >> c.shift) & 255);
    return static_cast<int>(((pixel >> c.shift) & c.max) * 255 / c.max);
}

}  // namespace

bool Xvfb::read_screen(Screen* screen) {
    // Emptied, but with its room kept for the next picture of a test that reads many.
    screen->pixels.clear();
    screen->width = screen->height = 0;
    if (pid_ < 0) {
        error_ = "Xvfb is not running.";
        return false;
    }
    // One connection serves every read of the process that started the server; a
    // forked child must not talk over it, and opens its own.
    const bool owner = owner_ == getpid();
    if (owner && connection_ == nullptr) connection_ = XOpenDisplay(display_.c_str());
    Display* display = owner ? connection_ : XOpenDisplay(display_.c_str());
    if (display == nullptr) {
        error_ = "Xvfb's display " + display_ + " cannot be opened.";
        return false;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, root, &attributes) != 0)
        image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        if (!owner) XCloseDisplay(display);
        error_ = "the screen of " + display_ + " cannot be read.";
        return false;
    }
    const Channel red = channel_of(image->red_mask), green = channel_of(image->green_mask),
                  blue = channel_of(image->blue_mask);
    screen->width = static_cast<uint32_t>(image->width);
    screen->height = static_cast<uint32_t>(image->height);
    screen->pixels.resize(size_t{screen->width} * screen->height);
    // The server's usual 32-bit little-endian pixels are read straight from the image,
    // as XGetPixel would read them, without a library call per pixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            uint32_t word = 0;
            if (direct) {
                const unsigned char* bytes =
                    reinterpret_cast<const unsigned char*>(image->data) + size_t(y) * image->bytes_per_line + 4 * size_t(x);
                word = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
            }
            const unsigned long pixel = direct ? word : XGetPixel(image, x, y);
            screen->pixels[size_t(y) * screen->width + size_t(x)] = {to_8_bits(pixel, red), to_8_bits(pixel, green),
                                                                     to_8_bits(pixel, blue)};
        }
    XDestroyImage(image);
    if (!owner) XCloseDisplay(display);
    return true;
}

}  // namespace test_support
