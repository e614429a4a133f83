// talvor_qz on a private Xvfb with a small disc: an input script reaches pad 0 as
// the game's pad layer reads it (after the hook and the clamp), a tap inside one
// frame reaches it once, and keys rebound in the settings file change what a key
// pressed on the window does.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

// Last: Xlib defines macros that other headers use as names.
#include "tests/support/port_xlib.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

constexpr const char* kWindowTitle = "Talvor! The Marrowgate Kingdom";

// The "[game] pad 0: ..." lines of a run, in order.
std::vector<std::string> pad_lines(const std::string& out) {
    std::vector<std::string> lines;
    const std::string mark = "[game] pad 0: ";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
        lines.push_back(out.substr(at + mark.size(), out.find('\n', at) - at - mark.size()));
    return lines;
}

Window find_window(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        const bool found = std::string(name) == kWindowTitle;
        XFree(name);
        if (found) return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window result = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && result == 0; ++i) result = find_window(display, children[i]);
        if (children != nullptr) XFree(children);
    }
    return result;
}

class InputProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensure_private_runtime_dir();
        xvfb_ = new test_support::Xvfb();
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
        disc_test::write_disc(dir_.file("qz.iso"));
    }

    ProgramResult run(std::vector<std::string> args, ProgramOptions options = {}) {
        args.insert(args.begin(), {test_support::talvor_qz_path(), "--disc", dir_.file("qz.iso")});
        options.env_unset = {"TALVOR_DISC", "PORT_SETTINGS", "PORT_USER_DIR", "PORT_CACHE_DIR", "PORT_CRASH_DIR",
                             "PORT_MODS", "PORT_DISC_DIALOG"};
        options.env_set = {{"PORT_DATA_DIR", dir_.file("data")}, {"PORT_NO_MESSAGE_BOX", "1"},
                           {"PORT_NO_DIALOG", "1"},           {"SDL_VIDEO_DRIVER", "x11"},
                           {"SDL_AUDIODRIVER", "dummy"}};
        options.timeout_seconds = 90;
        return test_support::run_program(args, options);
    }

    static test_support::Xvfb* xvfb_;
    test_support::TempDir dir_;
};
TALVOR_PROGRAM_SUITE(InputProgram);
test_support::Xvfb* InputProgram::xvfb_ = nullptr;

TEST_F(InputProgram, AScriptReachesPadZeroThroughTheHookAndTheSdkClamp) {
    ProgramResult r = run({"--frames", "24", "--input-script", "3:START/2,8:LX=106+LY=69+CX=-127+CY=83/2,14:L"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[port] input script: 3 events\n"), std::string::npos) << r.out;
    const std::vector<std::string> expected = {
        "buttons 1000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        // Injected sticks take the console SDK's clamp, not the standard one (49, 28 and -38, 22);
        // the pad layer's own radius clamp first brings the C-stick's (-127, 83) to (-106, 69).
        "buttons 0000 stick 48 28 c-stick -38 22 triggers 0 0 error 0",
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        // A digital L reads as 180 before the clamp's trigger window.
        "buttons 0040 stick 0 0 c-stick 0 0 triggers 150 0 error 0",
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
    };
    EXPECT_EQ(pad_lines(r.out), expected) << r.out;

    ProgramResult platform_clamp =
        run({"--frames", "12", "--scripted-clamp", "platform", "--input-script", "8:LX=106+LY=69"});
    ASSERT_EQ(platform_clamp.exit_code, 0) << platform_clamp.err;
    ASSERT_FALSE(pad_lines(platform_clamp.out).empty()) << platform_clamp.out;
    EXPECT_EQ(pad_lines(platform_clamp.out)[0], "buttons 0000 stick 49 28 c-stick 0 0 triggers 0 0 error 0");
}

// The game reads its pads once a frame: keys pressed and let go inside one frame
// reach it as one press at that frame's read, and Alt+Enter made whole inside one
// frame is still the fullscreen toggle, not START.
TEST_F(InputProgram, ATapInsideOneFrameReachesTheGameOnce) {
    ProgramResult r = run({"--frames", "24", "--menu-script",
                           "8:key=Space:down,8:key=Space:up,"
                           "12:key=Left Alt:down,12:key=Return:down,12:key=Return:up,12:key=Left Alt:up,"
                           "16:key=Return:down,16:key=Return:up,16:key=Return:down,16:key=Return:up"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> expected = {
        "buttons 0100 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        // Two taps inside one frame are one press.
        "buttons 1000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
    };
    EXPECT_EQ(pad_lines(r.out), expected) << r.out;
}

// Once the menu is closed its keys are the game's again at once, while the window
// still fades out: a key tapped at the next frame and one held down after it reach
// the game, and a key tapped in the open menu does not.
TEST_F(InputProgram, KeysPressedAsTheMenuFadesOutReachTheGame) {
    ProgramResult r = run({"--frames", "34", "--menu-script",
                           "8:key=F1:down,8:key=F1:up,10:key=Space:down,10:key=Space:up,"
                           "14:key=F1:down,14:key=F1:up,15:key=Space:down,15:key=Space:up,"
                           "17:key=Right:down,25:key=Right:up"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_NE(r.out.find("[menu] closed\n"), std::string::npos) << r.out;
    const std::vector<std::string> expected = {
        "buttons 0100 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        "buttons 0002 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
    };
    EXPECT_EQ(pad_lines(r.out), expected) << r.out;
}

TEST_F(InputProgram, KeysReboundInTheSettingsFileDriveThePad) {
    test_support::write_text_file(dir_.file("settings.ini"), "input.key.a = G\ninput.key.b = Space\n");
    // What the program printed so far, for the key presses to wait on.
    std::mutex printed_mutex;
    std::string printed;
    auto output = [&] {
        std::lock_guard<std::mutex> lock(printed_mutex);
        return printed;
    };
    ProgramOptions options;
    options.ready = [&](const ProgramResult& so_far) {
        std::lock_guard<std::mutex> lock(printed_mutex);
        printed = so_far.out;
        return false;
    };
    auto wait_until = [](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return condition();
    };
    ProgramResult r;
    std::thread program([&] { r = run({"--settings", dir_.file("settings.ini")}, options); });

    Display* display = XOpenDisplay(xvfb_->display().c_str());
    ASSERT_NE(display, nullptr);
    // The program may replace its window while it starts; a stale id is not fatal here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    bool focused = false;
    Window window = 0;
    for (int i = 0; i < 200 && !focused; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = find_window(display, DefaultRootWindow(display));
        if (window == 0) continue;
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        focused = focus == window;
    }
    EXPECT_TRUE(focused) << "the program's window did not appear";
    if (focused) {
        EXPECT_TRUE(wait_until([&] { return output().find("entering the frame loop") != std::string::npos; }));
        // Each key is held until the game read it, and let go until it read that.
        for (KeySym key : {XK_space, XK_g}) {
            const KeyCode code = XKeysymToKeycode(display, key);
            for (bool down : {true, false}) {
                const size_t before = pad_lines(output()).size();
                XTestFakeKeyEvent(display, code, down, CurrentTime);
                XSync(display, False);
                EXPECT_TRUE(wait_until([&] { return pad_lines(output()).size() > before; }))
                    << "the game did not read " << (down ? "a press" : "a release");
            }
        }
        // Closing the window ends the run.
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &close);
        XSync(display, False);
    }
    XCloseDisplay(display);
    program.join();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> expected = {
        "buttons 0200 stick 0 0 c-stick 0 0 triggers 0 0 error 0",  // Space is B now
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
        "buttons 0100 stick 0 0 c-stick 0 0 triggers 0 0 error 0",  // and G is A
        "buttons 0000 stick 0 0 c-stick 0 0 triggers 0 0 error 0",
    };
    EXPECT_EQ(pad_lines(r.out), expected) << r.out;
}

}  // namespace
