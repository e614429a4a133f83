#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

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
