// Screenshot files: pixels written as a PNG and read back, the sentences of a
// shot that cannot be taken, and the small helpers.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "port/src/system/screenshot.h"
#include "tests/support/run_program.h"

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

TEST(Screenshot, PixelsAreWrittenAsRgbPngAndAFileThatCannotBeWrittenSaysWhy) {
    test_support::TempDir dir;
    constexpr int kWidth = 200, kHeight = 150;
    std::vector<uint8_t> rgba(size_t{kWidth} * kHeight * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 0x20;
        rgba[i + 1] = 0x80;
        rgba[i + 2] = 0xC0;
        rgba[i + 3] = 0x11;  // alpha is dropped
    }
    rgba[(size_t{149} * kWidth + 199) * 4] = 0xFE;
    const std::string path = dir.file("shot.png");
    char why[kScreenshotErrorBytes] = {};
    ASSERT_TRUE(screenshot_write_png(path.c_str(), rgba.data(), kWidth, kHeight, why, sizeof why)) << why;
    Picture picture;
    ASSERT_TRUE(read_png(path, &picture));
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    const uint8_t* p = picture.at(99, 75);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0x20, 0x80, 0xC0}));
    EXPECT_EQ(picture.at(199, 149)[0], 0xFE);

    const std::string in_missing_folder = dir.file("no/such/folder/shot.png");
    EXPECT_FALSE(screenshot_write_png(in_missing_folder.c_str(), rgba.data(), kWidth, kHeight, why, sizeof why));
    EXPECT_EQ(std::string(why), in_missing_folder + " cannot be written: No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(in_missing_folder));
}

// Without the SDK's graphics device (the SDK layer is not started here) a capture
// fails and says why.
TEST(Screenshot, WithoutAGraphicsDeviceThereIsNoCapture) {
    test_support::TempDir dir;
    const std::string path = dir.file("game.png");
    char why[kScreenshotErrorBytes] = {};
    EXPECT_EQ(screenshot_save_png(path.c_str(), why, sizeof why), 0);
    EXPECT_STREQ(why, "no graphics device is running");
    EXPECT_FALSE(std::filesystem::exists(path));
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
