#include "tests/support/screen.h"

#include <png.h>

#include <cstdlib>

namespace test_support {

bool read_png(const std::string& path, Screen* screen) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) != 0;
    screen->width = image.width;
    screen->height = image.height;
    screen->pixels.clear();
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) screen->pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    png_image_free(&image);
    return ok;
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace test_support
