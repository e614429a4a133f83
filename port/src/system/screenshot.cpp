/*
 * Saves the presented frame as a PNG file or returns a reduced RGBA copy of it. Both paths capture
 * a frame from the GPU layer and refuse one that is too small. The file path then drops alpha,
 * encodes in memory and writes the result in one go; the other samples pixels into a malloc
 * buffer. Saving reports a failure as a sentence through say, while scaling only returns null.
 */
#include "port/src/system/screenshot.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/base/env_switches.h"
#include "port/src/system/png_writer.h"

namespace {

// Blocks the calling thread for the whole delay.
void apply_shot_delay() {
    int32_t ms = screenshot_delay_ms(platform::env_switch(platform::EnvSwitch::ShotDelayMs));
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A caller that wants no reason may pass null or a size of 0; a longer text is cut to fit.
void say(char* why, size_t why_size, const char* text) {
    if (why != nullptr && why_size != 0) std::snprintf(why, why_size, "%s", text);
}

// One short side is enough to refuse: 64 x 1000 is too small, 65 x 65 is not.
bool window_too_small(const platform::gpu::CapturedFrame& frame) {
    return frame.width <= kScreenshotTooSmallSide || frame.height <= kScreenshotTooSmallSide;
}

}  // namespace

int32_t screenshot_delay_ms(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // Text left over after the number voids the whole setting: "250" gives 250, "250ms" gives 0.
    if (*end != '\0' || value <= 0 || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

int32_t screenshot_scale_step(int32_t width, int32_t max_width) {
    if (max_width <= 0) return 1;
    // Width 1920 with a limit of 500 tries 1920, 960 and 480, so the step is 4.
    int32_t step = 1;
    while (width / step > max_width) step *= 2;
    return step;
}

bool screenshot_timestamped_path(const char* folder, const std::tm& when, char* out, size_t out_size) {
    // std::tm counts years from 1900 and months from 0.
    int length = std::snprintf(out, out_size, "%s/talvor_qz_%04d%02d%02d_%02d%02d%02d.png", folder,
                               when.tm_year + 1900, when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min,
                               when.tm_sec);
    // snprintf returns the length the full name needs without its terminator, so a length equal to
    // out_size already means it was cut.
    return length > 0 && static_cast<size_t>(length) < out_size;
}

bool screenshot_write_png(const char* path, const uint8_t* rgba, int32_t width, int32_t height, char* why,
                          size_t why_size) {
    // Must come before the casts below, which would turn a negative side into a huge size.
    if (width <= 0 || height <= 0) {
        say(why, why_size, "a picture without pixels cannot be saved");
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[3 * i], &rgba[4 * i], 3);
    std::vector<uint8_t> png;
    png_encode_rgb8_stored(rgb.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), png);
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        char text[kScreenshotErrorBytes];
        std::snprintf(text, sizeof text, "%s cannot be written: %s", path, std::strerror(errno));
        say(why, why_size, text);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Closing flushes what is still buffered, so a full disk may show only here. It is a statement
    // of its own so that the file is closed after a short write too.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    std::remove(path);  // a half-written file is no screenshot
    say(why, why_size, "the PNG file could not be written whole (is the disk full?)");
    return false;
}

int screenshot_save_frame(const char* path, const platform::gpu::CapturedFrame& frame, char* why, size_t why_size) {
    if (window_too_small(frame)) {
        say(why, why_size, "the window is too small to take (is it minimised?)");
        return 0;
    }
    return screenshot_write_png(path, frame.rgba.data(), static_cast<int32_t>(frame.width),
                                static_cast<int32_t>(frame.height), why, why_size)
               ? 1
               : 0;
}

// Keeps the top left pixel of each step x step square, without averaging. Width and height stay 0
// unless pixels are returned.
uint8_t* screenshot_scale_frame(const platform::gpu::CapturedFrame& frame, int32_t max_width, int32_t* width,
                                int32_t* height) {
    *width = 0;
    *height = 0;
    if (window_too_small(frame)) return nullptr;
    const int32_t w = static_cast<int32_t>(frame.width), h = static_cast<int32_t>(frame.height);
    const int32_t step = screenshot_scale_step(w, max_width);
    // The division drops leftover columns and rows: 1283 wide at step 4 gives 320, and the last 3
    // columns are not used.
    const int32_t out_w = w / step, out_h = h / step;
    auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(out_w) * out_h * 4));
    if (pixels == nullptr) return nullptr;
    // With step 2, output pixel (3, 1) is read from column 6 of row 2.
    for (int32_t y = 0; y < out_h; ++y)
        for (int32_t x = 0; x < out_w; ++x)
            std::memcpy(pixels + (static_cast<size_t>(y) * out_w + x) * 4,
                        frame.rgba.data() + (static_cast<size_t>(y) * step * w + static_cast<size_t>(x) * step) * 4, 4);
    *width = out_w;
    *height = out_h;
    return pixels;
}

// The delay has to run before the capture, or the picture would still be the early one.
int screenshot_save_png(const char* path, char* why, size_t why_size) {
    apply_shot_delay();
    platform::gpu::CapturedFrame frame;
    char error[kScreenshotErrorBytes] = {};
    if (!platform::gpu::capture_presented_frame(frame, error, sizeof error)) {
        say(why, why_size, error);
        return 0;
    }
    return screenshot_save_frame(path, frame, why, why_size);
}

uint8_t* screenshot_capture_scaled(int32_t* width, int32_t* height, int32_t max_width) {
    *width = 0;
    *height = 0;
    platform::gpu::CapturedFrame frame;
    char error[kScreenshotErrorBytes];
    // The reason for a failed capture is dropped here; the caller sees only null.
    if (!platform::gpu::capture_presented_frame(frame, error, sizeof error)) return nullptr;
    return screenshot_scale_frame(frame, max_width, width, height);
}
