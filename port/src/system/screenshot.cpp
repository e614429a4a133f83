#include "port/src/system/screenshot.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/core/env_switches.h"
#include "platform/core/window.h"
#include "port/src/system/screenshot_x11.h"

namespace {

void apply_shot_delay() {
    int32_t ms = screenshot_delay_ms(platform::env_switch(platform::EnvSwitch::ShotDelayMs));
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int32_t screenshot_delay_ms(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value <= 0 || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

int32_t screenshot_scale_step(int32_t width, int32_t max_width) {
    if (max_width <= 0) return 1;
    int32_t step = 1;
    while (width / step > max_width) step *= 2;
    return step;
}

bool screenshot_timestamped_path(const char* folder, const std::tm& when, char* out, size_t out_size) {
    int length = std::snprintf(out, out_size, "%s/talvor_qz_%04d%02d%02d_%02d%02d%02d.png", folder,
                               when.tm_year + 1900, when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min,
                               when.tm_sec);
    return length > 0 && static_cast<size_t>(length) < out_size;
}

int screenshot_save_window_png(SDL_Window* window, const char* path) {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    if (!x11_capture_window(window, pixels, width, height)) return 0;
    // Alpha is dropped: the file is 24-bit RGB.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) std::memmove(&pixels[3 * i], &pixels[4 * i], 3);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_file(&image, path, 0, pixels.data(), 0, nullptr);
    png_image_free(&image);
    if (!ok) std::remove(path);  // a half-written file is no screenshot
    return ok ? 1 : 0;
}

int screenshot_save_png(const char* path) {
    apply_shot_delay();
    return screenshot_save_window_png(platform::window::get_window(), path);
}

uint8_t* screenshot_capture_scaled(int32_t* width, int32_t* height, int32_t max_width) {
    *width = 0;
    *height = 0;
    std::vector<uint8_t> source;
    int32_t w = 0, h = 0;
    if (!x11_capture_window(platform::window::get_window(), source, w, h)) return nullptr;
    const int32_t step = screenshot_scale_step(w, max_width);
    const int32_t out_w = w / step, out_h = h / step;
    auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(out_w) * out_h * 4));
    if (pixels == nullptr) return nullptr;
    for (int32_t y = 0; y < out_h; ++y)
        for (int32_t x = 0; x < out_w; ++x)
            std::memcpy(pixels + (static_cast<size_t>(y) * out_w + x) * 4,
                        source.data() + (static_cast<size_t>(y) * step * w + static_cast<size_t>(x) * step) * 4, 4);
    *width = out_w;
    *height = out_h;
    return pixels;
}
