/*
 * Decodes a PNG through libpng's simplified API into a flat row-by-row pixel list, and counts
 * pixels by one shared per-channel closeness test.
 */
#include "tests/support/screen.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>

namespace test_support {

bool read_png(const std::string& path, Screen* screen) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must come between begin and finish: libpng converts to this format, and the buffer size
    // below is computed from it as three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) != 0;
    screen->width = image.width;
    screen->height = image.height;
    screen->pixels.resize(bytes.size() / 3);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) screen->pixels[i / 3] = {bytes[i], bytes[i + 1], bytes[i + 2]};
    png_image_free(&image);
    return ok;
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    // Inclusive on each channel: with tolerance 3, 100 matches 103 but not 104.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

size_t count_near(const Screen& screen, const Rgb& colour, int tolerance) {
    size_t count = 0;
    for (const Rgb& pixel : screen.pixels) count += near(pixel, colour, tolerance);
    return count;
}

size_t count_unlike(const Screen& a, const Screen& b, int tolerance, uint32_t x_from) {
    size_t count = 0;
    // Screens of different sizes are compared only where they overlap; an x_from at or past that
    // width gives 0.
    const uint32_t width = std::min(a.width, b.width), height = std::min(a.height, b.height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = x_from; x < width; ++x) count += !near(a.at(x, y), b.at(x, y), tolerance);
    return count;
}

}  // namespace test_support
