// The program under a private Xvfb: display settings changed while frames run reach
// the window, F11 toggles fullscreen, the window's last size and place survive a
// normal exit, and a requested relaunch starts the next process.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"
#include "tests/support/xvfb.h"

// Last: Xlib defines macros that other headers use as names.
#include "tests/support/port_xlib.h"

using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::TempDir;

namespace {

struct WindowLine {
    int width, height, render_width, render_height, x, y, fullscreen;
};

// The "[display] window ..." lines of PORT_TRACE_DISPLAY, in order.
std::vector<WindowLine> window_lines(const std::string& out) {
    static const test_support::Pattern line(
        R"(\[display\] window (\d+)x(\d+) \(framebuffer (\d+)x(\d+), native \d+x\d+\) at (-?\d+),(-?\d+), fullscreen (\d))");
    std::vector<WindowLine> lines;
    for (const test_support::Match& m : line.find_all(out)) {
        lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                         std::stoi(m[6]), std::stoi(m[7])});
    }
    return lines;
}

extern "C" char** environ;

// A helper program running beside the test (the window manager), stopped by its id.
class Background {
public:
    explicit Background(const std::vector<std::string>& argv) {
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
    }
    ~Background() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

private:
    pid_t pid_ = -1;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DisplayProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensure_private_runtime_dir();
        xvfb_ = new test_support::Xvfb(1600, 1200);
        // Fullscreen is the window manager's business on X11.
        if (xvfb_->running()) window_manager_ = new Background({"openbox", "--sm-disable"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    static void TearDownTestSuite() {
        delete window_manager_;
        window_manager_ = nullptr;
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
        disc_test::write_disc(dir_.file("qz.iso"));
    }

    ProgramResult run(std::vector<std::string> args, ProgramOptions options = {}) {
        args.insert(args.begin(), {test_support::talvor_qz_path(), "--disc", dir_.file("qz.iso")});
        options.env_unset.insert(options.env_unset.end(),
                                 {"TALVOR_DISC", "PORT_SETTINGS", "PORT_USER_DIR", "PORT_CACHE_DIR", "PORT_CRASH_DIR",
                                  "PORT_MODS", "PORT_NO_DIALOG", "PORT_DISC_DIALOG", "PORT_WINDOW_POS",
                                  "PORT_WINDOW_MINIMIZED", "PORT_TURBO"});
        options.env_set.emplace("PORT_DATA_DIR", data());
        options.env_set.emplace("PORT_NO_MESSAGE_BOX", "1");
        options.env_set.emplace("PORT_TRACE_DISPLAY", "1");
        options.env_set.emplace("PORT_ALLOW_CPU_ADAPTER", "1");
        options.env_set.emplace("SDL_VIDEO_DRIVER", "x11");
        options.env_set.emplace("SDL_AUDIODRIVER", "dummy");
        options.timeout_seconds = 120;
        return run_program(args, options);
    }
    std::string data() const { return dir_.file("data"); }
    std::string settings_file() const { return dir_.file("data/talvor_qz.ini"); }

    static test_support::Xvfb* xvfb_;
    static Background* window_manager_;
    TempDir dir_;
};
TALVOR_PROGRAM_SUITE(DisplayProgram);

test_support::Xvfb* DisplayProgram::xvfb_ = nullptr;
Background* DisplayProgram::window_manager_ = nullptr;

// The PNG's width and height from its header, or (0, 0).
std::pair<int, int> png_size(const std::string& path) {
    std::string bytes = test_support::read_text_file(path);
    if (bytes.size() < 24) return {0, 0};
    auto be32 = [&](size_t at) {
        return (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
               (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
    };
    return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

// Runs xdotool with a shell line; its exit code.
int xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str());
}

// The id of the game's window once it is visible, or empty after a minute.
std::string game_window_id() {
    for (int i = 0; i < 600; ++i) {
        FILE* pipe = popen("xdotool search --onlyvisible --name 'Talvor' 2>/dev/null", "r");
        char line[64] = {};
        bool got = pipe && std::fgets(line, sizeof line, pipe) != nullptr;
        if (pipe) pclose(pipe);
        if (got) {
            std::string id(line);
            while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
            return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

std::string ini_value(const std::string& ini, const std::string& key) {
    std::istringstream in(ini);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " = ", 0) == 0) return line.substr(key.size() + 3);
    return {};
}

// The screenshots of the run, in order, each with the number of window lines
// printed before it.
struct Shot {
    std::string path;
    size_t windows_before;
};
std::vector<Shot> shots_of(const std::string& out) {
    static const test_support::Pattern shot(R"(\[port\] screenshot (\S+): ok)");
    std::vector<Shot> shots;
    std::istringstream in(out);
    size_t windows = 0;
    for (std::string line; std::getline(in, line);) {
        windows += window_lines(line).size();
        test_support::Match m;
        if (shot.search(line, m)) shots.push_back({m[1], windows});
    }
    return shots;
}

TEST_F(DisplayProgram, SettingsScriptChangesReachTheWindowWhileFramesRun) {
    ProgramOptions options;
    // The run lasts until the window shows the script's last change.
    options.ready = [](const ProgramResult& so_far) {
        const std::vector<WindowLine> lines = window_lines(so_far.out);
        return contains(so_far.out, "[display] frame 35: graphics.resolution = 1x") && !lines.empty() &&
               lines.back().fullscreen == 0 && lines.back().width == 800 && lines.back().render_width == 640;
    };
    std::string shot_frames;
    for (int frame = 4; frame <= 64; frame += 4) shot_frames += std::to_string(frame) + ",";
    ProgramResult r = run({"--log-every", "0", "--debug-clear", "--shot-dir", dir_.path(), "--shot", shot_frames,
                           "--settings-script",
                           "10:display.fullscreen=true,20:display.fullscreen=false,25:display.width=800,"
                           "25:display.height=600,35:graphics.resolution=1x"},
                          options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[display] frame 10: display.fullscreen = true"));

    std::vector<WindowLine> lines = window_lines(r.out);
    ASSERT_GE(lines.size(), 4u) << r.out;
    auto first_fullscreen = std::find_if(lines.begin(), lines.end(), [](const WindowLine& l) { return l.fullscreen; });
    ASSERT_NE(first_fullscreen, lines.end()) << r.out;
    EXPECT_EQ(first_fullscreen->width, 1600);
    EXPECT_EQ(first_fullscreen->height, 1200);
    const WindowLine& last = lines.back();
    EXPECT_EQ(last.height, 600);
    // Render scale 1: the 640 x 480 picture, scaled to the window when presented.
    EXPECT_EQ(last.render_height, 480);

    // Each screenshot shows the window as it was when it was taken: the size last
    // reported, or the next one when the X server had changed it a moment before.
    const std::vector<Shot> shots = shots_of(r.out);
    ASSERT_FALSE(shots.empty()) << r.out;
    for (const Shot& shot : shots) {
        ASSERT_GT(shot.windows_before, 0u) << shot.path;
        const std::pair<int, int> size = png_size(shot.path);
        const WindowLine& then = lines[shot.windows_before - 1];
        const WindowLine& next = lines[std::min(shot.windows_before, lines.size() - 1)];
        EXPECT_TRUE(size == std::make_pair(then.width, then.height) || size == std::make_pair(next.width, next.height))
            << shot.path << ": " << size.first << "x" << size.second;
    }
    // The script's values held for the run only.
    EXPECT_EQ(ini_value(test_support::read_text_file(settings_file()), "display.fullscreen"), "false");
}

// The toggle is the player's own choice: it is kept in the settings file as soon as
// it is made, as a change on the menu's pages is, while the program still runs.
TEST_F(DisplayProgram, FullscreenToggledByAKeyIsShownAndSavedAtOnce) {
    for (const char* key : {"F11", "alt+Return"}) {
        SCOPED_TRACE(key);
        std::filesystem::remove_all(data());
        std::atomic<bool> looked = false, saved_while_running = false;
        std::thread keys([&] {
            const std::string id = game_window_id();
            if (!id.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                xdotool("windowactivate --sync " + id + " key " + key);
                for (int i = 0; i < 600 && !saved_while_running; ++i) {
                    saved_while_running =
                        ini_value(test_support::read_text_file(settings_file()), "display.fullscreen") == "true";
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
            looked = true;
        });
        ProgramOptions options;
        options.ready = [&looked](const ProgramResult& so_far) {
            const std::vector<WindowLine> lines = window_lines(so_far.out);
            return looked && !lines.empty() && lines.back().fullscreen == 1;
        };
        ProgramResult r = run({"--log-every", "0"}, options);
        keys.join();
        ASSERT_TRUE(r.ready) << "the window never went fullscreen:\n" << r.out << r.err;
        ASSERT_EQ(r.exit_code, 0) << "signal " << r.signal << "\n" << r.err << r.out;
        std::vector<WindowLine> lines = window_lines(r.out);
        ASSERT_FALSE(lines.empty()) << r.out;
        EXPECT_EQ(lines.front().fullscreen, 0);
        EXPECT_EQ(lines.back().fullscreen, 1) << r.out;
        EXPECT_EQ(lines.back().width, 1600);
        EXPECT_TRUE(saved_while_running) << "the settings file did not say display.fullscreen = true while the run went on";
        EXPECT_EQ(ini_value(test_support::read_text_file(settings_file()), "display.fullscreen"), "true");
    }
}

// Where the X server has the window now, in root coordinates, and its size.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};
Geometry x_geometry(const std::string& id) {
    Geometry g;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return g;
    const Window window = static_cast<Window>(std::stoul(id));
    XWindowAttributes attributes{};
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
        g.width = attributes.width;
        g.height = attributes.height;
    }
    XCloseDisplay(display);
    return g;
}
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
}

// Without a window manager nobody answers SDL's request for fullscreen: the window
// covers its display itself, by F11 or from the start, and F11 gives it back the
// place and size it had. What the settings file keeps is what the screen shows.
TEST_F(DisplayProgram, FullscreenWithoutAWindowManagerCoversTheDisplayAndGivesThePlaceBack) {
    const Geometry whole{0, 0, 1600, 1200};
    const struct {
        const char* what;
        std::vector<std::string> args;
        Geometry window;   // the window before fullscreen, or after it
        const char* kept;  // the settings file's place and size, kept at exit as the window's own
        bool null_device;  // SDL makes its window anew for its renderer
    } cases[] = {
        {"F11 in a window", {"--window", "1024x768", "--window-pos", "200,150"}, {200, 150, 1024, 768}, nullptr,
         false},
        {"--fullscreen at the start", {"--fullscreen", "--window", "1024x768"}, {288, 216, 1024, 768}, nullptr, false},
        {"F11 in a window the settings file places", {}, {200, 150, 1024, 768},
         "display.width = 1024\ndisplay.height = 768\nwindow.x = 200\nwindow.y = 150\n", false},
        {"F11 on the Null device", {"--window", "1024x768", "--window-pos", "200,150"}, {200, 150, 1024, 768},
         nullptr, true},
        {"--fullscreen at the start on the Null device", {"--fullscreen", "--window", "1024x768"},
         {288, 216, 1024, 768}, nullptr, true},
    };
    delete window_manager_;
    window_manager_ = nullptr;
    struct FramedAgain {  // the other tests of the suite run framed
        ~FramedAgain() {
            window_manager_ = new Background({"openbox", "--sm-disable"});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    } framed_again;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data());
        if (c.kept != nullptr) {
            std::filesystem::create_directories(data());
            test_support::write_text_file(settings_file(), c.kept);
        }
        const bool starts_fullscreen = !c.args.empty() && c.args.front() == "--fullscreen";
        std::vector<Geometry> seen;         // after each step: the start, F11, F11 again
        std::vector<std::string> saved;     // display.fullscreen in the file after each F11
        std::atomic<bool> done = false;
        std::thread keys([&] {
            const std::string id = game_window_id();
            auto settle = [&](const Geometry& want) {
                Geometry g;
                for (int i = 0; i < 300 && !((g = x_geometry(id)) == want); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                seen.push_back(g);
            };
            auto saved_as = [&](const char* want) {
                std::string value;
                for (int i = 0; i < 300; ++i) {
                    value = ini_value(test_support::read_text_file(settings_file()), "display.fullscreen");
                    if (value == want) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                saved.push_back(value);
            };
            if (!id.empty()) {
                settle(starts_fullscreen ? whole : c.window);
                for (int press = 0; press < (starts_fullscreen ? 1 : 2); ++press) {
                    const bool now_fullscreen = starts_fullscreen ? press == 1 : press == 0;
                    xdotool("windowfocus --sync " + id + " key F11");
                    settle(now_fullscreen ? whole : c.window);
                    saved_as(now_fullscreen ? "true" : "false");
                }
            }
            done = true;
        });
        ProgramOptions options;
        options.ready = [&done](const ProgramResult&) { return done.load(); };
        if (c.null_device) test_support::on_null_device(options);
        std::vector<std::string> args = {"--log-every", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult r = run(args, options);
        keys.join();
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_EQ(r.exit_code, 0) << "signal " << r.signal << "\n" << r.err << r.out;
        const std::vector<Geometry> expected =
            starts_fullscreen ? std::vector<Geometry>{whole, c.window} : std::vector<Geometry>{c.window, whole, c.window};
        EXPECT_EQ(seen, expected) << r.out << r.err;
        const std::vector<std::string> expected_saved =
            starts_fullscreen ? std::vector<std::string>{"false"} : std::vector<std::string>{"true", "false"};
        EXPECT_EQ(saved, expected_saved);
        if (c.kept != nullptr) {
            const std::string ini = test_support::read_text_file(settings_file());
            std::string kept;
            for (const char* key : {"display.width", "display.height", "window.x", "window.y"})
                kept += std::string(key) + " = " + ini_value(ini, key) + "\n";
            EXPECT_EQ(kept, c.kept) << ini;
        }
        EXPECT_TRUE(contains(r.out + r.err, "no window manager runs to make the window fullscreen: it covers its "
                                            "display itself (1600x1200 at 0,0)"))
            << r.out << r.err;
        // The status line of the Graphics page and the trace read the same state.
        const std::vector<WindowLine> lines = window_lines(r.out);
        ASSERT_FALSE(lines.empty()) << r.out;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const WindowLine& l) { return l.fullscreen == 1 && l.width == 1600; }))
            << r.out;
        EXPECT_EQ(lines.back().fullscreen, 0) << r.out;
    }
}

// The window manager takes the window out of fullscreen by itself, as a key of its own does.
void manager_leaves_fullscreen(const std::string& id) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(std::stoul(id));
    e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0;  // remove
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(display, False);
    XCloseDisplay(display);
}

// A window manager that ends while it holds the window fullscreen, or one that starts
// while the window covers its display itself, leaves the window fullscreen, made so
// in the way there is now; F11 then leaves fullscreen and comes back on the screen.
// After the manager took the window out of fullscreen by itself, F11 turns what the
// screen shows. The settings file says what the X server shows at every step.
TEST_F(DisplayProgram, FullscreenHoldsWhenAWindowManagerComesOrGoes) {
    const Geometry whole{0, 0, 1600, 1200}, framed{200, 150, 1024, 768};
    enum class Change { manager_ends, manager_starts, manager_leaves_fullscreen };
    struct Step {
        Geometry window;
        std::string saved;
        bool operator==(const Step&) const = default;
    };
    const struct {
        const char* what;
        Change change;
        const char* said;
        Step after_change;
    } cases[] = {
        {"the manager ends", Change::manager_ends,
         "the window manager ended while the window was fullscreen through it", {whole, "true"}},
        {"a manager starts", Change::manager_starts,
         "a window manager started while the window covered its display: the manager makes it fullscreen now",
         {whole, "true"}},
        {"the manager leaves fullscreen by itself", Change::manager_leaves_fullscreen, "", {framed, "true"}},
    };
    struct FramedAgain {  // the other tests of the suite run framed
        ~FramedAgain() {
            if (window_manager_ != nullptr) return;
            window_manager_ = new Background({"openbox", "--sm-disable"});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    } framed_again;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data());
        if (c.change != Change::manager_starts && window_manager_ == nullptr) {
            window_manager_ = new Background({"openbox", "--sm-disable"});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        } else if (c.change == Change::manager_starts) {
            delete window_manager_;
            window_manager_ = nullptr;
        }
        std::vector<Step> seen;
        std::atomic<bool> done = false;
        std::thread keys([&] {
            const std::string id = game_window_id();
            auto look = [&](const Step& want) {
                Step step;
                for (int i = 0; i < 300; ++i) {
                    step = {x_geometry(id),
                            ini_value(test_support::read_text_file(settings_file()), "display.fullscreen")};
                    if (step == want) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                seen.push_back(step);
            };
            auto f11 = [&] {
                xdotool((window_manager_ != nullptr ? "windowactivate --sync " : "windowfocus --sync ") + id +
                        " key F11");
            };
            if (!id.empty()) {
                look({framed, "false"});
                f11();
                look({whole, "true"});
                switch (c.change) {
                case Change::manager_ends:
                    delete window_manager_;
                    window_manager_ = nullptr;
                    break;
                case Change::manager_starts: window_manager_ = new Background({"openbox", "--sm-disable"}); break;
                case Change::manager_leaves_fullscreen: manager_leaves_fullscreen(id); break;
                }
                // Time for the manager to put the window back or frame it, and for the program to answer.
                std::this_thread::sleep_for(std::chrono::milliseconds(2000));
                look(c.after_change);
                const bool fullscreen_now = c.after_change.window == whole;
                f11();
                look({fullscreen_now ? framed : whole, fullscreen_now ? "false" : "true"});
                f11();
                look({fullscreen_now ? whole : framed, fullscreen_now ? "true" : "false"});
            }
            done = true;
        });
        ProgramOptions options;
        options.ready = [&done](const ProgramResult&) { return done.load(); };
        ProgramResult r = run({"--log-every", "0", "--window", "1024x768", "--window-pos", "200,150"}, options);
        keys.join();
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_EQ(r.exit_code, 0) << "signal " << r.signal << "\n" << r.err << r.out;
        const bool fullscreen_now = c.after_change.window == whole;
        const std::vector<Step> expected = {
            {framed, "false"},
            {whole, "true"},
            c.after_change,
            {fullscreen_now ? framed : whole, fullscreen_now ? "false" : "true"},
            {fullscreen_now ? whole : framed, fullscreen_now ? "true" : "false"}};
        ASSERT_EQ(seen.size(), expected.size()) << r.out << r.err;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(seen[i] == expected[i]) << "step " << i << ": " << seen[i].window << ", display.fullscreen = "
                                                << seen[i].saved << "\n" << r.out << r.err;
        EXPECT_TRUE(contains(r.out + r.err, c.said)) << r.out << r.err;
        // The status line of the Graphics page and the trace read the same state.
        const std::vector<WindowLine> lines = window_lines(r.out);
        ASSERT_FALSE(lines.empty()) << r.out;
        EXPECT_EQ(lines.back().fullscreen, fullscreen_now ? 1 : 0) << r.out;
    }
}

// What a program test saw of the run so far, set as its output arrives, for a helper
// thread that acts on the window at the right moment.
struct SeenSoFar {
    std::atomic<bool> battle{false}, fullscreen{false}, menu{false};
    void see(const std::string& out) {
        if (contains(out, "[missionsel] battle arena=")) battle = true;
        if (contains(out, "[menu] opened on ")) menu = true;
        const std::vector<WindowLine> lines = window_lines(out);
        if (!lines.empty() && lines.back().fullscreen == 1) fullscreen = true;
    }
};

// Waits up to a minute for `flag`.
bool wait_for(const std::atomic<bool>& flag) {
    for (int i = 0; i < 600 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return flag;
}

// How many lines of a run's output say that it ends as a close would: one says why.
size_t close_reasons(const std::string& output) {
    size_t count = 0;
    for (size_t at = output.find("the run ends as if"); at != std::string::npos;
         at = output.find("the run ends as if", at + 1))
        ++count;
    return count;
}

// The files in the run's crash folder.
size_t crash_reports(const std::string& data) {
    const std::filesystem::path folder = data + "/crash";
    if (!std::filesystem::exists(folder)) return 0;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Some window tools destroy a window outright: the run then ends as a close ends it,
// by itself, rather than waiting on for good without a window, or crashing on a frame
// the render worker still had queued for it (a present to the destroyed window's
// surface loses the device). It does so at the title and while a battle draws, in full
// screen and with the menu open, with no window manager to frame it, while it sleeps
// paused (minimised), and on the Null device, where SDL makes its window anew for its
// own renderer at start (that first window's end is no news). Whether a queued frame
// meets the destroyed window is a matter of timing: the battle cases run several times.
TEST_F(DisplayProgram, AWindowDestroyedByAnotherProgramEndsTheRunAsACloseDoes) {
    enum class Before { nothing, minimise, fullscreen, menu };
    const struct {
        const char* what;
        Before before;
        bool battle;
        bool null_device;
        bool window_manager;
        int runs;
    } cases[] = {
        {"at the title", Before::nothing, false, false, true, 1},
        {"while a battle draws", Before::nothing, true, false, true, 5},
        {"while a battle draws on the Null device", Before::nothing, true, true, true, 3},
        {"in a battle in full screen", Before::fullscreen, true, false, true, 3},
        {"in a battle with the menu open", Before::menu, true, false, true, 3},
        {"in a battle without a window manager", Before::nothing, true, false, false, 3},
        {"paused, minimised", Before::minimise, false, false, true, 1},
        {"at the title on the Null device", Before::nothing, false, true, true, 1},
    };
    for (const auto& c : cases) {
        if (!c.window_manager) {
            delete window_manager_;
            window_manager_ = nullptr;
        }
        for (int run_number = 1; run_number <= c.runs; ++run_number) {
            SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run_number));
            std::filesystem::remove_all(data());
            static std::atomic<bool> window_was_gone;  // the X error handler takes no capture
            window_was_gone = false;
            std::atomic<bool> destroyed = false;
            SeenSoFar seen;
            std::thread tool([&] {
                const std::string id = game_window_id();
                if (id.empty()) return;
                if (c.battle && !wait_for(seen.battle)) return;
                // Long enough for the window manager to place the window, and a battle to draw.
                std::this_thread::sleep_for(std::chrono::milliseconds(c.battle ? 1500 : 800));
                switch (c.before) {
                case Before::nothing: break;
                case Before::minimise:
                    xdotool("windowminimize --sync " + id);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                    break;
                case Before::fullscreen:
                    xdotool("windowactivate --sync " + id + " key F11");
                    if (!wait_for(seen.fullscreen)) return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    break;
                case Before::menu:
                    xdotool("windowactivate --sync " + id + " key F1");
                    if (!wait_for(seen.menu)) return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    break;
                }
                Display* display = XOpenDisplay(nullptr);
                if (display == nullptr) return;
                XSetErrorHandler([](Display*, XErrorEvent* error) {
                    if (error->error_code == BadWindow) window_was_gone = true;
                    return 0;
                });
                XDestroyWindow(display, static_cast<Window>(std::stoul(id)));
                XSync(display, False);
                XCloseDisplay(display);
                destroyed = true;
            });
            ProgramOptions options;
            options.timeout_seconds = 120;
            options.on_output = [&seen](const ProgramResult& so_far, int) { seen.see(so_far.out); };
            if (c.null_device) test_support::on_null_device(options);
            // The window of the default size: the render worker then has the most frames queued for it.
            std::vector<std::string> args = {"--log-every", "0"};
            if (c.battle) args.insert(args.end(), {"--start-battle", "3"});
            ProgramResult r = run(args, options);
            tool.join();
            ASSERT_TRUE(destroyed) << "the program's window never appeared, or the run never reached what the case "
                                      "does before the window is destroyed:\n"
                                   << r.out << r.err;
            EXPECT_FALSE(window_was_gone) << "the run had ended before its window was destroyed:\n" << r.out << r.err;
            EXPECT_FALSE(r.timed_out) << "the run went on without its window";
            EXPECT_EQ(r.exit_code, 0) << "signal " << r.signal << "\n" << r.err << r.out;
            EXPECT_FALSE(contains(r.err, "FATAL")) << r.err;
            EXPECT_EQ(crash_reports(data()), 0u);
            EXPECT_TRUE(contains(r.out + r.err, "the window was destroyed by another program: the run ends as if it "
                                                "had been closed"))
                << r.out << r.err;
            EXPECT_EQ(close_reasons(r.out + r.err), 1u) << r.out << r.err;
            EXPECT_TRUE(contains(r.out, "[port] window closed after ")) << r.out;
            // The close kept the window's place, as a close does (not in full screen).
            if (c.window_manager && c.before != Before::fullscreen) {
                EXPECT_NE(ini_value(test_support::read_text_file(settings_file()), "window.x"), "-1");
            }
        }
        if (window_manager_ == nullptr) {  // the other tests of the suite run framed
            window_manager_ = new Background({"openbox", "--sm-disable"});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
}

// A new size for the menu (the window resized, full screen by F11 under the window
// manager, the menu size changed) has its fonts built again, and the menu, open over
// the game, goes on drawing with them on either renderer: WebGPU's on lavapipe and
// SDL's on the Null device, which once never built the cleared atlas again.
TEST_F(DisplayProgram, TheMenuFontsAreBuiltAgainForANewSizeOnEitherDevice) {
    enum class Change { window_resized, fullscreen, menu_size };
    const struct {
        const char* what;
        Change change;
    } changes[] = {{"the window resized", Change::window_resized},
                   {"full screen by F11", Change::fullscreen},
                   {"the menu size changed", Change::menu_size}};
    const struct {
        const char* what;
        bool null_device;
    } devices[] = {{"on lavapipe", false}, {"on the Null device", true}};
    static const char* const kRebuilt = "[menu] fonts rebuilt for scale ";
    for (const auto& d : devices) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.what) + " " + d.what);
            std::filesystem::remove_all(data());
            std::atomic<bool> menu_open = false, changed = false;
            std::thread tool([&] {
                const std::string id = game_window_id();
                if (id.empty() || !wait_for(menu_open)) return;
                // Long enough for the window manager to place the window.
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                if (c.change == Change::window_resized) xdotool("windowsize --sync " + id + " 1200 1000");
                if (c.change == Change::fullscreen) xdotool("windowactivate --sync " + id + " key F11");
                changed = true;
            });
            ProgramOptions options;
            options.on_output = [&menu_open](const ProgramResult& so_far, int) {
                if (contains(so_far.out, "[menu] opened on ")) menu_open = true;
            };
            // Frames go on after the rebuild: two status lines come after it.
            options.ready = [&changed](const ProgramResult& so_far) {
                const size_t rebuilt = so_far.out.find(kRebuilt);
                if (!changed || rebuilt == std::string::npos) return false;
                const size_t next = so_far.out.find("[port] frame ", rebuilt);
                return next != std::string::npos && so_far.out.find("[port] frame ", next + 1) != std::string::npos;
            };
            if (d.null_device) test_support::on_null_device(options);
            std::vector<std::string> args = {"--log-every", "20", "--window", "640x480", "--menu-script", "20:open"};
            if (c.change == Change::menu_size) args.insert(args.end(), {"--settings-script", "100:menu.scale=1.5"});
            ProgramResult r = run(args, options);
            tool.join();
            ASSERT_TRUE(changed) << "the window or the menu never came up:\n" << r.out << r.err;
            EXPECT_TRUE(r.ready) << "no frame ran after the fonts were built again:\n" << r.out << r.err;
            EXPECT_EQ(r.exit_code, 0) << "signal " << r.signal << "\n" << r.err << r.out;
            EXPECT_FALSE(contains(r.err, "Menu library check failed")) << r.err;
            EXPECT_EQ(crash_reports(data()), 0u);
        }
    }
}

// The X server that ends under a running battle takes the window's connection with
// it: the run ends as a close does, without Xlib ending the process first or the
// shutdown calling into the dead connection.
TEST_F(DisplayProgram, AnXServerThatEndsUnderABattleEndsTheRunAsACloseDoes) {
    for (int run_number = 1; run_number <= 3; ++run_number) {
        SCOPED_TRACE("run " + std::to_string(run_number));
        std::filesystem::remove_all(data());
        // The program's own X server; DISPLAY names it until it is stopped.
        auto own = std::make_unique<test_support::Xvfb>(1280, 1024);
        ASSERT_TRUE(own->running()) << own->error();
        SeenSoFar seen;
        std::atomic<bool> ended = false;
        std::thread ender([&] {
            if (!wait_for(seen.battle)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            own.reset();
            ended = true;
        });
        ProgramOptions options;
        options.on_output = [&seen](const ProgramResult& so_far, int) { seen.see(so_far.out); };
        ProgramResult r = run({"--log-every", "0", "--start-battle", "3"}, options);
        ender.join();
        own.reset();
        ASSERT_TRUE(ended) << "the battle never started:\n" << r.out << r.err;
        EXPECT_FALSE(r.timed_out) << "the run went on without its display";
        EXPECT_EQ(r.exit_code, 0) << "signal " << r.signal << "\n" << r.err << r.out;
        EXPECT_FALSE(contains(r.err, "FATAL")) << r.err;
        EXPECT_EQ(crash_reports(data()), 0u);
        EXPECT_TRUE(contains(r.out, "the connection to the display was lost (its X server ended): the run ends as if "
                                    "the window had been closed"))
            << r.out << r.err;
        EXPECT_EQ(close_reasons(r.out + r.err), 1u) << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "[port] window closed after ")) << r.out;
    }
}

// A tool that has the X server close the program's connection (xdotool windowkill, as
// xkill does) ends the run as a close does; the line says the server runs on, not
// that it ended.
TEST_F(DisplayProgram, AConnectionClosedByTheXServerEndsTheRunAndSaysTheServerRunsOn) {
    std::filesystem::remove_all(data());
    std::atomic<bool> killed = false;
    std::thread tool([&] {
        const std::string id = game_window_id();
        if (id.empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        killed = xdotool("windowkill " + id) == 0;
    });
    ProgramResult r = run({"--log-every", "0"});
    tool.join();
    ASSERT_TRUE(killed) << "the program's window never appeared:\n" << r.out << r.err;
    EXPECT_FALSE(r.timed_out) << "the run went on without its connection";
    EXPECT_EQ(r.exit_code, 0) << "signal " << r.signal << "\n" << r.err << r.out;
    EXPECT_EQ(crash_reports(data()), 0u);
    EXPECT_TRUE(contains(r.out, "the connection to the display was lost (the X server runs on and closed it, as a "
                                "tool such as xkill asks it to): the run ends as if the window had been closed"))
        << r.out << r.err;
    EXPECT_FALSE(contains(r.out, "its X server ended")) << r.out;
    EXPECT_EQ(close_reasons(r.out + r.err), 1u) << r.out << r.err;
}

// A message box waits where a run ends (a start refused, a device lost for a reason
// of its own, here on purpose), on an X connection of its own: the X server that ends
// under it ends the run with the code the box's close would have given, without a
// crash report from Xlib's exit running the static destructors, and a relaunch that
// the close would have started is said not to start, its new copy having no display.
// The copy SDL forks to show the box ends without them too, and the disc worker is
// stopped before them.
TEST_F(DisplayProgram, AnXServerThatEndsUnderAMessageBoxEndsTheRunWithItsCode) {
    const struct {
        const char* what;
        bool start_refused;
        bool relaunch_due;  // the online lobby asked for just before the loss
        const char* said;   // on standard error before the box
        int exit_code;
        const char* ends;   // how the end under the lost display is said
    } cases[] = {
        {"a start refused", true, false, "cannot be made or written to", 1,
         "the run ends as the box's close would have ended it (exit code 1)"},
        {"a device lost", false, false, "talvor_qz: the graphics device stopped working while the game ran", 8,
         "the run ends as the box's close would have ended it (exit code 8)"},
        // The close would have started the new copy, which has no display to start on.
        {"a device lost with a relaunch due", false, true,
         "talvor_qz: the graphics device stopped working while the game ran", 8,
         "the run ends as the box's close would have ended it (exit code 8)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data());
        // The program's own X server; DISPLAY names it until it is stopped.
        auto own = std::make_unique<test_support::Xvfb>(1280, 1024);
        ASSERT_TRUE(own->running()) << own->error();
        std::atomic<bool> said = false, ended = false;
        std::thread ender([&] {
            if (!wait_for(said)) return;
            // The box comes right after the sentence; long enough for it to be up.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            own.reset();
            ended = true;
        });
        ProgramOptions options;
        std::atomic<int> program = 0;
        options.on_output = [&said, &c, &program](const ProgramResult& so_far, int pid) {
            program = pid;
            if (contains(so_far.err, c.said)) said = true;
        };
        options.env_set.emplace("PORT_NO_MESSAGE_BOX", "0");
        // Each process that ends through the exit handlers says so, and whether the disc worker still runs then.
        options.env_set.emplace("PORT_EXIT_MARK", "1");
        const std::string not_a_folder = dir_.file("a file");
        if (c.start_refused) {
            test_support::write_text_file(not_a_folder, "");
            options.env_set.emplace("PORT_DATA_DIR", not_a_folder);
        } else {
            test_support::on_null_device(options);
            options.env_set.emplace("PORT_GPU_LOSE_AT", "150");
        }
        std::vector<std::string> args = {"--log-every", "0", "--window", "640x480"};
        if (c.relaunch_due) args.insert(args.end(), {"--menu-script", "149:versus=start"});
        ProgramResult r = run(args, options);
        ender.join();
        own.reset();
        ASSERT_TRUE(ended) << "the run never said why it ended:\n" << r.out << r.err;
        EXPECT_FALSE(r.timed_out) << "the run waited on under a box without its display";
        EXPECT_EQ(r.exit_code, c.exit_code) << "signal " << r.signal << "\n" << r.err << r.out;
        EXPECT_TRUE(contains(r.err, std::string("talvor_qz: the connection to the display was lost while a message "
                                                "box waited: ") + c.ends))
            << r.err;
        EXPECT_FALSE(contains(r.out, "[relaunch] started")) << r.out;
        EXPECT_EQ(contains(r.err, "talvor_qz: the display went away while the message box waited, so the program "
                                  "does not start the game again by itself after all: start it again once the "
                                  "display is back"),
                  c.relaunch_due)
            << r.err;
        EXPECT_FALSE(contains(r.err, "needs a display")) << r.err;
        EXPECT_FALSE(contains(r.err, "FATAL")) << r.err;
        // The copy that showed the box ended at once; only the program ran its exit
        // handlers and static destructors, with the disc worker stopped before them.
        std::vector<std::string> ends;
        for (const std::string& line : test_support::lines_of(r.err))
            if (line.rfind("[exit] process ", 0) == 0) ends.push_back(line);
        EXPECT_EQ(ends, std::vector<std::string>{"[exit] process " + std::to_string(program.load()) +
                                                 " runs its exit handlers; the disc worker has stopped"})
            << r.err;
        if (!c.start_refused) {
            EXPECT_EQ(crash_reports(data()), 0u);
        }
        std::filesystem::remove(not_a_folder);
    }
}

// The X id of the first window named `name` once one is shown, or empty after a minute.
std::string window_id_named(const std::string& name) {
    for (int i = 0; i < 600; ++i) {
        FILE* pipe = popen(("xwininfo -root -tree 2>/dev/null | grep -F '\"" + name + "\"'").c_str(), "r");
        char line[512] = {};
        bool got = pipe && std::fgets(line, sizeof line, pipe) != nullptr;
        if (pipe) pclose(pipe);
        if (got) {
            std::istringstream words(line);
            std::string id;
            words >> id;
            return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// A message box whose window another program destroys (xdotool windowclose) ends as
// its close would, said in one sentence, without Xlib's raw error report.
TEST_F(DisplayProgram, AMessageBoxDestroyedByAnotherProgramEndsAsItsCloseInOneSentence) {
    const std::string not_a_folder = dir_.file("a file");
    test_support::write_text_file(not_a_folder, "");
    std::atomic<bool> closed = false;
    std::thread tool([&] {
        const std::string id = window_id_named("Talvor! The Marrowgate Kingdom");
        if (id.empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        closed = xdotool("windowclose " + id) == 0;
    });
    ProgramOptions options;
    options.env_set["PORT_NO_MESSAGE_BOX"] = "0";
    options.env_set["PORT_DATA_DIR"] = not_a_folder;
    ProgramResult r = run({"--log-every", "0"}, options);
    tool.join();
    ASSERT_TRUE(closed) << "the box never appeared:\n" << r.out << r.err;
    EXPECT_FALSE(r.timed_out) << "the run waited on for a box that was gone";
    EXPECT_EQ(r.exit_code, 1) << "signal " << r.signal << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, "talvor_qz: the message box was closed by another program: the run ends as the box's "
                                "close would have ended it (exit code 1)\n"))
        << r.err;
    EXPECT_FALSE(contains(r.err, "X Error of failed request")) << r.err;
    EXPECT_FALSE(contains(r.err, "Major opcode")) << r.err;
}

// A graphics device lost for a reason of its own while a battle draws (a driver
// reset, here brought about on purpose) is no crash: the run says so in a sentence on
// the console and in a message box, saves as a close does, and ends with its own exit
// code, on lavapipe and on the Null device alike.
TEST_F(DisplayProgram, ADeviceLostWhileABattleDrawsIsSaidAndTheRunEndsWithoutACrashReport) {
    const struct {
        const char* what;
        bool null_device;
    } cases[] = {{"on lavapipe", false}, {"on the Null device", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data());
        const std::string box = dir_.file("box.txt");
        std::filesystem::remove(box);
        ProgramOptions options;
        options.env_set.emplace("PORT_NO_MESSAGE_BOX", "0");
        options.env_set.emplace("PORT_MESSAGE_BOX_FILE", box);
        options.env_set.emplace("PORT_GPU_LOSE_AT", "150");
        if (c.null_device) test_support::on_null_device(options);
        ProgramResult r = run({"--log-every", "0", "--window", "640x480", "--start-battle", "3"}, options);
        EXPECT_FALSE(r.timed_out) << "the run went on without its device";
        EXPECT_EQ(r.exit_code, 8) << "signal " << r.signal << "\n" << r.err << r.out;
        EXPECT_FALSE(contains(r.err, "FATAL")) << r.err;
        EXPECT_EQ(crash_reports(data()), 0u);
        const size_t battle = r.out.find("[missionsel] battle arena=3 ");
        const size_t lost = r.out.find("[port] the graphics device was lost after 150 frames");
        ASSERT_NE(lost, std::string::npos) << r.out;
        EXPECT_LT(battle, lost) << r.out;
        const char* sentence = "talvor_qz: the graphics device stopped working while the game ran (the device was "
                               "lost on purpose (PORT_GPU_LOSE_AT)): a fault of the graphics driver or of the GPU, "
                               "not of this program.";
        EXPECT_TRUE(contains(r.err, sentence)) << r.err;
        // The box shows the same sentence, wrapped to its width.
        std::string shown = test_support::read_text_file(box);
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        EXPECT_TRUE(contains(shown, "Talvor! The Marrowgate Kingdom talvor_qz: the graphics device stopped working"))
            << shown;
        EXPECT_TRUE(contains(shown, "update the graphics driver.")) << shown;
        EXPECT_NE(ini_value(test_support::read_text_file(settings_file()), "window.x"), "-1")
            << "the run saved its settings as a close does";
    }
}

// A relaunch the player asked for in the frame the graphics device is lost (here the
// online lobby, asked for by the menu script) still starts: the loss is said on the
// console and in the box, the new copy opens a device of its own and its lobby comes
// up, and the run that lost its device ends with the loss's exit code.
TEST_F(DisplayProgram, ARelaunchAskedForBeforeADeviceLossStillStarts) {
    constexpr int kLossFrame = 150;
    const std::string box = dir_.file("box.txt");
    ProgramOptions options;
    test_support::on_null_device(options);
    options.env_set.emplace("PORT_NO_MESSAGE_BOX", "0");
    options.env_set.emplace("PORT_MESSAGE_BOX_FILE", box);
    options.env_set.emplace("PORT_GPU_LOSE_AT", std::to_string(kLossFrame));
    // The lobby copy has 100 frames left, ending before a loss of its own would come.
    const ProgramResult r = run({"--log-every", "0", "--window", "640x480", "--frames", std::to_string(kLossFrame + 100),
                                 "--menu-script", std::to_string(kLossFrame - 1) + ":versus=start"},
                                options);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 8) << "signal " << r.signal << "\n" << r.err << r.out;
    const size_t lost = r.out.find("[port] the graphics device was lost after " + std::to_string(kLossFrame) + " frames");
    ASSERT_NE(lost, std::string::npos) << r.out;
    EXPECT_TRUE(contains(r.err, "talvor_qz: the graphics device stopped working while the game ran")) << r.err;
    EXPECT_TRUE(contains(test_support::read_text_file(box), "the graphics device stopped working"));
    // The program starts the new copy itself: the player is not told to start it.
    EXPECT_TRUE(contains(r.err, "The program starts the game again by itself now")) << r.err;
    EXPECT_FALSE(contains(r.err + test_support::read_text_file(box), "Start the game again")) << r.err;
    const size_t relaunched = r.out.find("[relaunch] started an online versus session (process ", lost);
    ASSERT_NE(relaunched, std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("[vso] online versus session process: the lobby is up\n", relaunched), std::string::npos)
        << r.out.substr(relaunched) << r.err;
}

// An image chosen in Change disc... whose answer comes in the frame the graphics
// device is lost, before the menu's next frame takes it, is saved all the same: the
// next start plays it, as the box and the console say.
TEST_F(DisplayProgram, AnImageChosenJustBeforeADeviceLossIsStillSaved) {
    constexpr int kLossFrame = 150;
    const std::string other = dir_.file("other.iso");
    disc_test::write_disc(other);
    ProgramOptions options;
    test_support::on_null_device(options);
    options.env_set.emplace("PORT_DISC_DIALOG", other);
    options.env_set.emplace("PORT_GPU_LOSE_AT", std::to_string(kLossFrame));
    const ProgramResult r = run({"--log-every", "0", "--window", "640x480", "--menu-script",
                                 std::to_string(kLossFrame - 1) + ":disc=change"},
                                options);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 8) << "signal " << r.signal << "\n" << r.err << r.out;
    ASSERT_TRUE(contains(r.out, "[disc] Change disc: answered by PORT_DISC_DIALOG: " + other)) << r.out;
    EXPECT_TRUE(contains(r.out, "[menu] Change disc: Saved: the game starts with " + other + " from the next start"))
        << r.out;
    EXPECT_EQ(ini_value(test_support::read_text_file(settings_file()), "disc.path"), other);
    EXPECT_TRUE(contains(r.err, "Start the game again")) << r.err;
}

TEST_F(DisplayProgram, TheLastWindowSizeAndPlaceAreKeptForTheNextStart) {
    std::atomic<bool> moved = false;
    std::thread moves([&moved] {
        std::string id = game_window_id();
        if (id.empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xdotool("windowsize --sync " + id + " 900 700");
        xdotool("windowmove --sync " + id + " 200 150");
        moved = true;
    });
    ProgramOptions options;
    options.ready = [&moved](const ProgramResult& so_far) {
        const std::vector<WindowLine> lines = window_lines(so_far.out);
        return moved && !lines.empty() && lines.back().width == 900 && lines.back().height == 700;
    };
    ProgramResult first = run({"--log-every", "0"}, options);
    moves.join();
    ASSERT_TRUE(first.ready) << "the window was not resized and moved:\n" << first.out << first.err;
    ASSERT_EQ(first.exit_code, 0) << first.err;
    std::string ini = test_support::read_text_file(settings_file());
    EXPECT_EQ(ini_value(ini, "display.width"), "900") << ini;
    EXPECT_EQ(ini_value(ini, "display.height"), "700");
    std::string x = ini_value(ini, "window.x"), y = ini_value(ini, "window.y");
    ASSERT_FALSE(x.empty());
    ASSERT_NE(x, "-1") << ini;

    ProgramResult second = run({"--frames", "3", "--log-every", "0"});
    ASSERT_EQ(second.exit_code, 0) << second.err;
    std::vector<WindowLine> lines = window_lines(second.out);
    ASSERT_FALSE(lines.empty()) << second.out;
    EXPECT_EQ(lines.front().width, 900);
    EXPECT_EQ(lines.front().height, 700);
    // Where the window manager put the window it asked for.
    EXPECT_NEAR(lines.front().x, std::stoi(x), 4);
    EXPECT_NEAR(lines.front().y, std::stoi(y), 40);

    // A remembered place that lies on no display is not used; a size from the command
    // line holds for the run and does not replace the remembered one.
    test_support::write_text_file(settings_file(), "window.x = 5000\nwindow.y = 4000\n"
                                                   "display.width = 900\ndisplay.height = 700\n");
    ProgramResult third = run({"--frames", "3", "--log-every", "0", "--window", "800x600"});
    ASSERT_EQ(third.exit_code, 0) << third.err;
    lines = window_lines(third.out);
    ASSERT_FALSE(lines.empty()) << third.out;
    EXPECT_LT(lines.front().x, 1600);
    EXPECT_LT(lines.front().y, 1200);
    EXPECT_EQ(lines.front().width, 800);
    EXPECT_EQ(ini_value(test_support::read_text_file(settings_file()), "display.width"), "900");
}

TEST_F(DisplayProgram, TestRunsPlaceTheWindowOutOfTheWay) {
    ProgramResult offscreen = run({"--frames", "3", "--log-every", "0", "--offscreen", "--window-pos", "100,100"});
    ASSERT_EQ(offscreen.exit_code, 0) << offscreen.err;
    EXPECT_TRUE(contains(offscreen.out, "[window] beyond the desktop at start (test run)\n"));
    std::vector<WindowLine> lines = window_lines(offscreen.out);
    ASSERT_FALSE(lines.empty()) << offscreen.out;
    // Created beyond the right edge; the window manager keeps a corner of it on the screen.
    EXPECT_GT(lines.front().x, 1200) << offscreen.out;

    ProgramOptions env;
    env.env_set.emplace("PORT_WINDOW_MINIMIZED", "1");
    ProgramResult minimized = run({"--frames", "3", "--log-every", "0", "--window-pos", "100,120"}, env);
    ASSERT_EQ(minimized.exit_code, 0) << minimized.err;
    const char* minimized_line = "[window] minimized at start (test run): on this system it waits beyond the "
                                 "desktop's right edge, since a minimized window would pause the game\n";
    EXPECT_TRUE(contains(minimized.out, minimized_line)) << minimized.out;
    lines = window_lines(minimized.out);
    ASSERT_FALSE(lines.empty()) << minimized.out;
    EXPECT_GT(lines.front().x, 1200) << "out of the way, yet not hidden: the run advances";

    // Without a position the window stays where the system put it, and the line says so.
    ProgramResult unplaced = run({"--frames", "3", "--log-every", "0", "--minimized"});
    ASSERT_EQ(unplaced.exit_code, 0) << unplaced.err;
    EXPECT_TRUE(contains(unplaced.out, "[window] minimized at start (test run): on this system it stays where the "
                                       "system put it (--window-pos puts it beyond the desktop), since a minimized "
                                       "window would pause the game\n"))
        << unplaced.out;
    lines = window_lines(unplaced.out);
    ASSERT_FALSE(lines.empty()) << unplaced.out;
    EXPECT_LT(lines.front().x, 1200) << unplaced.out;
}

TEST_F(DisplayProgram, OnTheNullGraphicsBackendFramesStillRun) {
    ProgramOptions env;
    test_support::on_null_device(env);
    env.ready = [](const ProgramResult& so_far) {
        const std::vector<WindowLine> lines = window_lines(so_far.out);
        return !lines.empty() && lines.back().width == 900;
    };
    ProgramResult r = run({"--log-every", "0", "--settings-script", "2:display.width=900"}, env);
    ASSERT_TRUE(r.ready) << "the script's window width never reached the window:\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[display] frame 2: display.width = 900")) << r.out;
}

// Shots are read back from the GPU into a folder made when missing (without --shot-dir
// the screenshots folder that --print-paths names); a shot that cannot be taken says why.
TEST_F(DisplayProgram, ShotsMakeTheirFolderAndAFailedShotSaysWhy) {
    const std::string shots = dir_.file("new/shots");
    ProgramResult r = run({"--frames", "12", "--log-every", "0", "--debug-clear", "--shot-dir", shots, "--shot", "10"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[port] screenshot " + shots + "/frame_00010.png: ok\n")) << r.out;
    EXPECT_EQ(png_size(shots + "/frame_00010.png"), std::make_pair(1280, 960));

    r = run({"--frames", "4", "--log-every", "0", "--debug-clear", "--shot", "3"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[port] screenshot " + data() + "/screenshots/frame_00003.png: ok\n")) << r.out;
    EXPECT_EQ(png_size(data() + "/screenshots/frame_00003.png"), std::make_pair(1280, 960));

    test_support::write_text_file(dir_.file("a_file"), "");
    const std::string below_a_file = dir_.file("a_file/shots");
    r = run({"--frames", "3", "--log-every", "0", "--shot-dir", below_a_file, "--shot", "2"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[port] screenshot " + below_a_file + "/frame_00002.png: failed (the folder " +
                                    below_a_file + " cannot be made)\n"))
        << r.out;

    ProgramOptions null_device;
    test_support::on_null_device(null_device);
    r = run({"--frames", "3", "--log-every", "0", "--shot-dir", shots, "--shot", "2"}, null_device);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[port] screenshot " + shots +
                                    "/frame_00002.png: failed (WebGPU's Null device draws nothing, so there is no "
                                    "picture to take)\n"))
        << r.out;
}

}  // namespace
