// Screenshots of a real window under a private Xvfb: a window filled with a known
// colour is saved and the PNG read back; hidden and tiny windows give no file.
#include <gtest/gtest.h>
#include <png.h>

#include <SDL3/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "port/src/system/screenshot.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

bool read_png(const std::string& path, Picture* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The file itself must be plain 8-bit RGB without alpha.
    bool rgb = image.format == PNG_FORMAT_RGB;
    image.format = PNG_FORMAT_RGB;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
    return ok && rgb;
}

class WindowShot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensure_private_runtime_dir();
        setenv("SDL_VIDEO_DRIVER", "x11", 1);
        xvfb_ = new test_support::Xvfb(640, 480);
        if (xvfb_->running()) sdl_ = SDL_Init(SDL_INIT_VIDEO);
    }
    static void TearDownTestSuite() {
        if (sdl_) SDL_Quit();
        delete xvfb_;
    }
    void SetUp() override {
        ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
        ASSERT_TRUE(sdl_) << SDL_GetError();
        unsetenv("PORT_SHOT_DELAY_MS");
    }

    // A shown window filled with one colour, drawn and flushed to the server.
    static SDL_Window* filled_window(int w, int h, uint8_t r, uint8_t g, uint8_t b, SDL_WindowFlags flags = 0) {
        SDL_Window* window = SDL_CreateWindow("shot", w, h, flags);
        if (window == nullptr) return nullptr;
        SDL_Renderer* renderer = SDL_CreateRenderer(window, "software");
        if (renderer == nullptr) return window;
        SDL_SyncWindow(window);
        for (int i = 0; i < 3; ++i) {
            SDL_PumpEvents();
            SDL_SetRenderDrawColor(renderer, r, g, b, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            SDL_Delay(30);
        }
        SDL_SyncWindow(window);
        return window;
    }

    test_support::TempDir dir_;
    static test_support::Xvfb* xvfb_;
    static bool sdl_;
};

test_support::Xvfb* WindowShot::xvfb_ = nullptr;
bool WindowShot::sdl_ = false;

TEST_F(WindowShot, SavesTheWindowsPictureAsRgbPng) {
    SDL_Window* window = filled_window(200, 150, 0x20, 0x80, 0xC0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const std::string path = dir_.file("shot.png");
    ASSERT_EQ(screenshot_save_window_png(window, path.c_str()), 1);
    Picture picture;
    ASSERT_TRUE(read_png(path, &picture));
    EXPECT_EQ(picture.width, 200);
    EXPECT_EQ(picture.height, 150);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{199, 0}, std::pair{0, 149}, std::pair{199, 149}, std::pair{99, 75}}) {
        const uint8_t* p = picture.at(x, y);
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0x20, 0x80, 0xC0})) << x << "," << y;
    }
    SDL_DestroyWindow(window);
}

TEST_F(WindowShot, HiddenTinyOrMissingWindowsAndUnwritablePathsGiveNoFile) {
    const std::string path = dir_.file("none.png");
    SDL_Window* hidden = filled_window(200, 150, 1, 2, 3, SDL_WINDOW_HIDDEN);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(screenshot_save_window_png(hidden, path.c_str()), 0);
    SDL_DestroyWindow(hidden);

    SDL_Window* tiny = filled_window(64, 64, 1, 2, 3);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(screenshot_save_window_png(tiny, path.c_str()), 0);
    SDL_DestroyWindow(tiny);

    EXPECT_EQ(screenshot_save_window_png(nullptr, path.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    SDL_Window* shown = filled_window(100, 100, 1, 2, 3);
    ASSERT_NE(shown, nullptr);
    const std::string in_missing_folder = dir_.file("no/such/folder/shot.png");
    EXPECT_EQ(screenshot_save_window_png(shown, in_missing_folder.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(in_missing_folder));
    SDL_DestroyWindow(shown);
}

// Without the SDK's window (the SDK layer is not started here) every capture fails cleanly.
TEST_F(WindowShot, NoGameWindowMeansNoCapture) {
    const std::string path = dir_.file("game.png");
    EXPECT_EQ(screenshot_save_png(path.c_str()), 0);
    int32_t w = -1, h = -1;
    EXPECT_EQ(screenshot_capture_scaled(&w, &h, 1280), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(Screenshot, ScaleStepDelayAndTimestampedName) {
    struct Step {
        int32_t width, max_width, step;
    } steps[] = {{1920, 1280, 2}, {1280, 1280, 1}, {1281, 1280, 2}, {5000, 1280, 4}, {1920, 0, 1}, {1920, -3, 1}};
    for (const Step& s : steps) EXPECT_EQ(screenshot_scale_step(s.width, s.max_width), s.step) << s.width;

    struct Delay {
        const char* text;
        int32_t ms;
    } delays[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"-5", 0}, {"abc", 0}, {"12ms", 0}, {"250", 250}};
    for (const Delay& d : delays) EXPECT_EQ(screenshot_delay_ms(d.text), d.ms) << (d.text ? d.text : "(unset)");

    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    char path[kScreenshotPathBytes];
    ASSERT_TRUE(screenshot_timestamped_path("shots", when, path, sizeof path));
    EXPECT_STREQ(path, "shots/talvor_qz_20260105_070809.png");
    char small[20];
    EXPECT_FALSE(screenshot_timestamped_path("shots", when, small, sizeof small));
}

}  // namespace
