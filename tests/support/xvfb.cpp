#include "tests/support/xvfb.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

extern char** environ;

namespace test_support {

namespace {

bool display_in_use(int n) {
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    return access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0;
}

}  // namespace

void ensure_private_runtime_dir() {
    static std::string dir = [] {
        std::string pattern = "/tmp/talvor-xdg-XXXXXX";
        if (!mkdtemp(pattern.data())) return std::string();
        chmod(pattern.c_str(), 0700);
        return pattern;
    }();
    if (!dir.empty()) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

Xvfb::Xvfb(int width, int height) {
    ensure_private_runtime_dir();
    const char* old = getenv("DISPLAY");
    old_display_ = old ? old : "";
    // Start from a number derived from the process id, so parallel tests rarely collide;
    // Xvfb itself refuses a display that is taken between the check and the start.
    int first = 100 + static_cast<int>(getpid() % 400);
    std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int attempt = 0; attempt < 50 && pid_ < 0; ++attempt) {
        int n = first + attempt;
        if (display_in_use(n)) continue;
        std::string name = ":" + std::to_string(n);
        std::vector<std::string> args = {"Xvfb", name, "-screen", "0", geometry, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
            error_ = "Xvfb could not be started; is the xvfb package installed?";
            return;
        }
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        bool up = false;
        for (int i = 0; i < 200 && !up; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break;  // exited: display taken, try the next
            up = access(socket.c_str(), F_OK) == 0;
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (!up) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            continue;
        }
        pid_ = pid;
        display_ = name;
        setenv("DISPLAY", display_.c_str(), 1);
    }
    if (pid_ < 0 && error_.empty()) error_ = "No free X display was found for Xvfb.";
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (old_display_.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", old_display_.c_str(), 1);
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

}  // namespace test_support
