// With WebGPU on its null adapter nothing of WebGPU reaches the window: the menu is
// drawn through an SDL renderer instead. A window with text and a host texture must
// show up on the X server's screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL3/SDL_timer.h>

#include "imgui.h"
#include "platform/start/platform.h"
#include "platform/imgui/imgui_glue.h"
#include "platform/window/window.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Converts the PNG with ImageMagick into a binary PPM and reads it.
Picture read_png(const std::string& png, const std::string& ppm) {
    Picture picture;
    if (std::system(("convert '" + png + "' -depth 8 '" + ppm + "'").c_str()) != 0) return picture;
    std::string bytes = test_support::read_text_file(ppm);
    int max = 0, consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &max, &consumed) != 3) return {};
    size_t start = static_cast<size_t>(consumed) + 1;
    size_t size = static_cast<size_t>(picture.width) * picture.height * 3;
    if (bytes.size() < start + size) return {};
    picture.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                       bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return picture;
}

// Counts the pixels of a rectangle for which the test holds.
template <typename Test>
int count(const Picture& picture, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(picture.at(x, y)) ? 1 : 0;
    return n;
}

TEST(MenuOnTheSdlRenderer, AWindowWithTextAndAHostTextureAppearsOnTheScreen) {
    test_support::ensure_private_runtime_dir();
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
    test_support::Xvfb xvfb(1024, 768);
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    test_support::TempDir dir;

    PlatformConfig config{};
    config.appName = "menu test";
    config.userPath = dir.path().c_str();
    config.cachePath = dir.path().c_str();
    config.backend = kPlatformBackendNull;
    config.windowX = 0;
    config.windowY = 0;
    config.windowWidth = 800;
    config.windowHeight = 600;
    config.logLevel = kPlatformLogWarning;
    platform_initialize(0, nullptr, &config);
    ASSERT_EQ(platform_get_backend(), kPlatformBackendNull);
    ASSERT_NE(platform::window::get_sdl_renderer(), nullptr);

    std::vector<uint8_t> red(16 * 16 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    ImTextureID texture = platform_imgui_add_texture(16, 16, red.data());
    ASSERT_NE(texture, nullptr);

    auto bright = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    auto blueish = [](const uint8_t* p) { return p[2] > 90 && p[2] > p[0] + 40; };
    auto pure_red = [](const uint8_t* p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; };
    auto not_black = [](const uint8_t* p) { return p[0] + p[1] + p[2] > 30; };
    // Frames until the X server shows the texture, for a minute at the most.
    int drawn = 0;
    Picture screen;
    const std::string png = dir.file("screen.png");
    const uint64_t deadline_ms = SDL_GetTicks() + 60000;
    while (SDL_GetTicks() < deadline_ms) {
        platform_poll_events();
        if (!platform_begin_frame()) {
            SDL_Delay(10);
            continue;
        }
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("Settings");
        ImGui::Text("Hello from the menu drawn by SDL");
        ImGui::Image(texture, ImVec2(64, 64));
        ImGui::End();
        platform_end_frame();
        ++drawn;
        ASSERT_TRUE(xvfb.screenshot(png)) << xvfb.error();
        screen = read_png(png, dir.file("screen.ppm"));
        if (screen.width == 1024 && count(screen, 100, 140, 300, 240, pure_red) > 64 * 64 / 2) break;
    }
    platform_shutdown();
    ASSERT_GT(drawn, 0) << "no frame could be begun";
    ASSERT_EQ(screen.width, 1024);

    // The window's place on the screen: its top-left corner is where it was put.
    // Title bar (the focused window's blue), text (white glyphs), the red texture.
    EXPECT_GT(count(screen, 100, 100, 500, 120, blueish), 2000);
    EXPECT_GT(count(screen, 100, 120, 500, 160, bright), 50);
    EXPECT_GT(count(screen, 100, 140, 300, 240, pure_red), 64 * 64 / 2);
    // Outside the menu window the renderer's clear colour: black.
    EXPECT_EQ(count(screen, 600, 350, 800, 600, not_black), 0);
}

}  // namespace
