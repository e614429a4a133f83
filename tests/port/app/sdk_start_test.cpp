// The SDK start with the port's own log callback, under a private Xvfb: the
// start lines in the order and form the program prints them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/start/platform.h"
#include "port/src/app/log_callback.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

}  // namespace

TEST(SdkStartWithPortLog, PrintsTheStartLinesInOrder) {
    test_support::ensure_private_runtime_dir();
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
    test_support::Xvfb xvfb;
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    test_support::TempDir dir;

    PlatformConfig config{};
    config.appName = "talvor_qz";
    config.userPath = dir.path().c_str();
    config.cachePath = dir.path().c_str();
    config.logCallback = port_platform_log;
    config.logLevel = kPlatformLogInfo;
    config.mem1Size = 64u << 20;

    const std::vector<std::string> lines = test_support::lines_of(test_support::capture_stdout([&] {
        platform_initialize(0, nullptr, &config);
        platform_shutdown();
    }));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "[INFO: platform;Platform initializing]");
    const char* report[] = {"[INFO: platform::system_info;CPU model: ", "[INFO: platform::system_info;Memory: ",
                            "[INFO: platform::system_info;Architecture: x86_64]",
                            "[INFO: platform::system_info;OS: Linux "};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[1 + i].rfind(report[i], 0), 0u) << lines[1 + i];
    EXPECT_EQ(lines.back(), "[INFO: platform;Using framebuffer size 1280x960 scale 1]");
}

// An unknown video driver ends the start without a window; the port's log keeps SDL's words.
TEST(SdkStartWithPortLog, AnUnknownVideoDriverIsLoggedAndGivesNoWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const test_support::TempDir folders;  // the start's user and cache folders, of this test alone
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEO_DRIVER", "no-such-driver", 1);
            PlatformConfig config{};
            config.userPath = folders.path().c_str();
            config.cachePath = folders.path().c_str();
            config.logCallback = port_platform_log;
            PlatformInfo info{};
            const std::string out = test_support::capture_stdout([&] { info = platform_initialize(0, nullptr, &config); });
            std::fprintf(stderr, "%s%s", info.window == nullptr ? "no window\n" : "a window\n", out.c_str());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "no window\n(.|\n)*\\[INFO: platform::window;SDL's video did not start: .*\\]\n");
}
