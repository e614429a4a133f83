// The display module against a running SDK layer: a render scale whose picture the
// graphics device cannot hold is refused with the setting's sentence and the old
// value stays in force.
#include <gtest/gtest.h>

#include <SDL3/SDL_timer.h>

#include <cstdlib>
#include <string>

#include "platform/start/platform.h"
#include "port/src/app/command_line.h"
#include "port/src/display/display.h"
#include "port/src/settings/settings.h"
#include "port/src/system/paths.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

TEST(DisplayOnADevice, ARenderScaleTooLargeForTheDeviceIsRefusedAndTheOldOneStays) {
    test_support::ensure_private_runtime_dir();
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
    test_support::Xvfb xvfb(9000, 800);
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    test_support::TempDir dir;
    settings_clear();
    paths_reset();
    display_reset();
    settings_set_file_path(dir.file("talvor_qz.ini").c_str());
    port_register_settings();
    // A very wide window whose picture fills it: no 4:3 cut of the render size.
    ASSERT_EQ(settings_set_from_text("display.aspect", "stretch", SettingSource::CommandLine, nullptr, 0), 1);
    ASSERT_EQ(settings_set_from_text("display.width", "8800", SettingSource::CommandLine, nullptr, 0), 1);
    ASSERT_EQ(settings_set_from_text("display.height", "640", SettingSource::CommandLine, nullptr, 0), 1);

    PlatformConfig config{};
    config.appName = "display test";
    config.userPath = dir.path().c_str();
    config.cachePath = dir.path().c_str();
    config.logLevel = kPlatformLogWarning;
    display_fill_platform_config(&config);
    config.backend = kPlatformBackendVulkan;
    config.allowCpuAdapter = 1;
    platform_initialize(0, nullptr, &config);
    display_apply_at_start();
    for (int i = 0; i < 20; ++i) {
        platform_poll_events();
        SDL_Delay(10);
    }
    const uint32_t limit = platform_max_texture_size();
    ASSERT_GT(limit, 0u);
    const PlatformWindowSize size = platform_get_window_size();
    ASSERT_EQ(size.pixelWidth, 8800u);

    // The largest multiple that fits, and the next one that does not.
    int fits = 0;
    for (int scale = 1; scale <= 4; ++scale) {
        PlatformWindowSize at = platform_window_size_at_render_scale(static_cast<float>(scale));
        if (at.renderWidth <= limit && at.renderHeight <= limit) fits = scale;
    }
    ASSERT_GE(fits, 1);
    ASSERT_LT(fits, 4) << "the window is not wide enough to exceed this device's limit";
    const std::string too_large = std::to_string(fits + 1) + "x";
    const std::string fitting = std::to_string(fits) + "x";

    ASSERT_EQ(settings_set_from_text("graphics.resolution", fitting.c_str(), SettingSource::Program, nullptr, 0), 1);
    char error[200] = {};
    EXPECT_EQ(settings_set_from_text("graphics.resolution", too_large.c_str(), SettingSource::Program, error,
                                     sizeof error),
              0);
    EXPECT_STREQ(settings_get_choice_name("graphics.resolution"), fitting.c_str());
    const std::string sentence(error);
    EXPECT_EQ(sentence.rfind("graphics.resolution: " + too_large + " would draw a ", 0), 0u) << sentence;
    EXPECT_NE(sentence.find("(" + std::to_string(limit) + " pixels a side); the resolution stays as it was"),
              std::string::npos)
        << sentence;

    // The menu's setter refuses it the same way.
    EXPECT_EQ(settings_set_int("graphics.resolution", fits + 1), 0);
    EXPECT_STREQ(settings_get_choice_name("graphics.resolution"), fitting.c_str());

    display_frame(0);
    platform_poll_events();
    EXPECT_EQ(platform_get_window_size().renderHeight, static_cast<uint32_t>(480 * fits));

    platform_shutdown();
    settings_clear();
    display_reset();
}

// A size chosen on the Graphics page reaches the window even when the settings held it
// already: the window was resized by hand since, and the settings take that size only at exit.
TEST(DisplayOnADevice, AWindowSizeChosenInTheMenuIsAppliedAfterTheWindowWasResizedByHand) {
    test_support::ensure_private_runtime_dir();
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
    test_support::Xvfb xvfb(1600, 1200);
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    test_support::TempDir dir;
    settings_clear();
    paths_reset();
    display_reset();
    settings_set_file_path(dir.file("talvor_qz.ini").c_str());
    port_register_settings();
    settings_set_int("display.width", 800);
    settings_set_int("display.height", 600);
    PlatformConfig config{};
    config.appName = "display test";
    config.userPath = dir.path().c_str();
    config.cachePath = dir.path().c_str();
    config.logLevel = kPlatformLogWarning;
    display_fill_platform_config(&config);
    config.backend = kPlatformBackendNull;
    platform_initialize(0, nullptr, &config);
    display_apply_at_start();
    const auto settle = [] {
        for (int i = 0; i < 30; ++i) {
            platform_poll_events();
            SDL_Delay(10);
        }
    };
    settle();
    ASSERT_EQ(platform_get_window_size().width, 800u);

    platform_set_window_size(960, 720);  // as a drag of the window's edge would
    settle();
    ASSERT_EQ(platform_get_window_size().width, 960u);
    display_frame(0);
    settle();
    EXPECT_EQ(platform_get_window_size().width, 960u) << "the size the settings hold came back by itself";

    display_choose_window_size(800, 600);
    display_frame(1);
    settle();
    EXPECT_EQ(platform_get_window_size().width, 800u);
    EXPECT_EQ(platform_get_window_size().height, 600u);

    platform_shutdown();
    settings_clear();
    display_reset();
}

}  // namespace
