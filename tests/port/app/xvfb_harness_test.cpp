#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/xvfb.h"
#include "tests/support/port_xlib.h"  // last: it ends some Xlib macros

// The window tests rely on this harness: a private display that starts, is
// visible to child processes and can be photographed.
TEST(XvfbHarness, StartsADisplayThatChildrenSeeAndScreenshots) {
    test_support::Xvfb xvfb(320, 240);
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    auto info = test_support::run_program({"/usr/bin/xdpyinfo"});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("320x240 pixels"), std::string::npos);
    test_support::TempDir dir;
    ASSERT_TRUE(xvfb.screenshot(dir.file("screen.png"))) << xvfb.error();
    EXPECT_GT(std::filesystem::file_size(dir.file("screen.png")), 0u);
}

// The program tests look at the screen through read_screen: the same pixels as the
// screenshot's, in the right channels (a box drawn on the root window in a colour
// whose three channels differ reads back as that colour).
TEST(XvfbHarness, ReadScreenGivesTheScreenshotsPixels) {
    test_support::Xvfb xvfb(320, 240);
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    const int screen_number = DefaultScreen(display);
    GC gc = DefaultGC(display, screen_number);
    // Red C0, green 40, blue 20 on the server's 24-bit TrueColor screen: any two channels swapped show.
    XSetForeground(display, gc, 0xC04020);
    XFillRectangle(display, DefaultRootWindow(display), gc, 40, 30, 20, 10);
    XSync(display, False);

    test_support::Screen read;
    ASSERT_TRUE(xvfb.read_screen(&read)) << xvfb.error();
    XCloseDisplay(display);
    ASSERT_EQ(read.width, 320u);
    ASSERT_EQ(read.height, 240u);
    EXPECT_TRUE(test_support::near(read.at(45, 35), {0xC0, 0x40, 0x20}, 0));

    test_support::TempDir dir;
    test_support::Screen shot;
    ASSERT_TRUE(xvfb.screenshot(dir.file("screen.png"))) << xvfb.error();
    ASSERT_TRUE(test_support::read_png(dir.file("screen.png"), &shot));
    ASSERT_EQ(shot.pixels.size(), read.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i) differ += !test_support::near(shot.pixels[i], read.pixels[i], 0);
    EXPECT_EQ(differ, 0u);
}
