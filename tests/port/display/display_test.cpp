// The display module without a window: the widescreen decision, the hot keys, the
// window remembered from its events and what reaches the settings file at exit.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>

#include <cstring>
#include <string>

#include "platform/start/platform.h"
#include "port/src/app/command_line.h"
#include "port/src/display/display.h"
#include "port/src/display/window_start.h"
#include "port/src/settings/settings.h"
#include "port/src/system/paths.h"
#include "tests/support/run_program.h"

using test_support::read_text_file;
using test_support::TempDir;
using test_support::write_text_file;

namespace {

// Hand-built platform events go through display_on_event, and the tests check what comes out in
// the settings or, after display_remember_window, in an ini file inside a temporary folder. The
// builders copy their data as raw bytes into the event's payload, and the event type tells which
// layout those bytes have. Settings and display state outlive a single test, so the fixture resets
// both before registering the settings again. Two decisions are checked by direct calls instead:
// whether the picture fills the window and whether VSync is on.
PlatformEvent key_event(SDL_Keycode key, SDL_Keymod mod, bool repeat) {
    SDL_Event raw{};
    raw.type = SDL_EVENT_KEY_DOWN;
    raw.key.key = key;
    raw.key.mod = mod;
    raw.key.repeat = repeat;
    raw.key.down = true;
    PlatformEvent event{};
    event.type = kPlatformEventSDL;
    // The whole SDL_Event union is copied, not just its key member, so the payload must be at
    // least that large.
    std::memcpy(event.payload, &raw, sizeof raw);
    return event;
}

PlatformEvent resized(uint32_t width, uint32_t height) {
    // All three width and height pairs get the same values, at a scale of 1.0, so a test's result
    // does not depend on which pair is read.
    PlatformWindowSize size{width, height, width, height, width, height, 1.0f};
    PlatformEvent event{};
    event.type = kPlatformEventWindowResized;
    std::memcpy(event.payload, &size, sizeof size);
    return event;
}

PlatformEvent moved(int32_t x, int32_t y) {
    const int32_t position[2] = {x, y};
    PlatformEvent event{};
    event.type = kPlatformEventWindowMoved;
    std::memcpy(event.payload, position, sizeof position);
    return event;
}

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        paths_reset();
        display_reset();
        window_start_reset();
        settings_set_file_path(ini().c_str());
        port_register_settings();
    }
    void TearDown() override {
        settings_clear();
        display_reset();
    }
    std::string ini() const { return dir_.file("talvor_qz.ini"); }
    static void send(const PlatformEvent& event) { display_on_event(&event); }
    // GoogleTest builds a new fixture object for each test, so an ini file written by one test is
    // not found by the next.
    TempDir dir_;
};

TEST(DisplayWidescreen, ThePictureFillsTheWindowOnlyWhenTheAspectAsksForIt) {
    // The two rows 3000 high bracket the threshold: 4030 / 3000 = 1.34333 does not fill, while
    // 4031 / 3000 = 1.34367 does.
    struct Case {
        int aspect;
        uint32_t width, height;
        bool fills;
    } const cases[] = {
        {kAspectWide, 1920, 1080, true},
        {kAspectWide, 1024, 768, false},        // 4:3
        {kAspectWide, 4030, 3000, false},       // 1.34333: just below the threshold
        {kAspectWide, 4031, 3000, true},
        {kAspectWide, 800, 0, false},           // no height counts as 4:3
        {kAspect4x3, 1920, 1080, false},
        {kAspectStretch, 640, 480, true},
        {kAspectStretch, 480, 640, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(display_fills_window(c.aspect, c.width, c.height), c.fills)
            << c.aspect << " " << c.width << "x" << c.height;
}

TEST_F(Display, F11AndAltEnterToggleFullscreenButRepeatsAndPlainEnterDoNot) {
    // The steps share one running state, so their order matters: each expected value builds on the
    // step before, as when left Alt+Enter turns fullscreen on and right Alt+Enter turns it off
    // again.
    struct Step {
        PlatformEvent event;
        int fullscreen_after;
    } const steps[] = {
        {key_event(SDLK_F11, SDL_KMOD_NONE, false), 1},
        {key_event(SDLK_F11, SDL_KMOD_NONE, true), 1},  // held: repeats change nothing
        {key_event(SDLK_F11, SDL_KMOD_NONE, false), 0},
        {key_event(SDLK_RETURN, SDL_KMOD_NONE, false), 0},
        {key_event(SDLK_RETURN, SDL_KMOD_LALT, false), 1},
        {key_event(SDLK_RETURN, SDL_KMOD_RALT, false), 0},
        {key_event(SDLK_F10, SDL_KMOD_NONE, false), 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        send(steps[i].event);
        EXPECT_EQ(settings_get_int("display.fullscreen"), steps[i].fullscreen_after) << "step " << i;
    }
    // The player's toggle is saved.
    EXPECT_EQ(settings_get_source("display.fullscreen"), SettingSource::Program);
}

TEST_F(Display, TheLastSizeAndPlaceSeenAreWrittenAtExit) {
    send(resized(1000, 700));
    send(moved(30, 40));
    // The second resize comes after the move, so 900 x 650 must replace 1000 x 700 while the place
    // 30, 40 is kept.
    send(resized(900, 650));
    display_remember_window();
    std::string text = read_text_file(ini());
    // The newlines on both sides make the match cover a whole line, so a value such as 9000 would
    // not pass for 900.
    EXPECT_NE(text.find("\ndisplay.width = 900\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ndisplay.height = 650\n"), std::string::npos);
    EXPECT_NE(text.find("\nwindow.x = 30\n"), std::string::npos);
    EXPECT_NE(text.find("\nwindow.y = 40\n"), std::string::npos);
}

TEST_F(Display, WhatIsNotRememberedLeavesTheFileAsItWas) {
    write_text_file(ini(), "display.width = 1111\ndisplay.height = 777\n");
    ASSERT_EQ(settings_load(), 1);

    // Below 640 x 480: not a size to open with next time.
    send(resized(600, 400));
    display_remember_window();
    std::string text = read_text_file(ini());
    EXPECT_EQ(text, "display.width = 1111\ndisplay.height = 777\n") << "nothing changed: no write";

    // A size given on the command line holds for the run only.
    display_reset();
    // The source matters here: the width is marked as coming from the command line, so the resize
    // to 1200 must leave it at 800.
    ASSERT_EQ(settings_set_from_text("display.width", "800", SettingSource::CommandLine, nullptr, 0), 1);
    send(resized(1200, 900));
    display_remember_window();
    EXPECT_EQ(settings_get_int("display.width"), 800);
    EXPECT_EQ(read_text_file(ini()).find("display.width = 1200"), std::string::npos);

    // Fullscreen: neither size nor place; remembering off: nothing either.
    display_reset();
    settings_clear();
    port_register_settings();
    settings_set_file_path(ini().c_str());
    // Fullscreen is on only while the next two events arrive; it is off again before the 1300 x
    // 1000 resize, which tests remember_window alone.
    settings_set_int("display.fullscreen", 1);
    send(resized(1600, 1200));
    send(moved(0, 0));
    settings_set_int("display.fullscreen", 0);
    settings_set_int("display.remember_window", 0);
    send(resized(1300, 1000));
    display_remember_window();
    text = read_text_file(ini());
    // After the clear, 1280 and -1 can only be the registered defaults, so none of the sizes sent,
    // nor the place 0, 0, has reached the file.
    EXPECT_NE(text.find("\ndisplay.width = 1280\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nwindow.x = -1\n"), std::string::npos);
}

// VSync is on when asked for, in fullscreen, and when the frame rate is the display's.
TEST_F(Display, VSyncIsForcedInFullscreenAndAtTheDisplaysRate) {
    struct Case {
        const char* fps;
        int vsync, fullscreen, expected;
    };
    // Each row expecting 1 has just one cause: the display's rate, the vsync setting or
    // fullscreen. The rows with 60 and unlimited have none.
    const Case cases[] = {{"60", 0, 0, 0}, {"display", 0, 0, 1}, {"unlimited", 0, 0, 0},
                          {"144", 1, 0, 1}, {"30", 0, 1, 1}};
    for (const Case& c : cases) {
        char error[160] = {};
        ASSERT_EQ(settings_set_from_text("graphics.fps", c.fps, SettingSource::Program, error, sizeof error), 1)
            << error;
        // Every pass sets the rate, vsync and fullscreen anew, so nothing carries over from the
        // row before.
        settings_set_int("graphics.vsync", c.vsync);
        settings_set_int("display.fullscreen", c.fullscreen);
        EXPECT_EQ(display_vsync_on(), c.expected) << c.fps << " vsync " << c.vsync << " fullscreen " << c.fullscreen;
    }
}

}  // namespace
