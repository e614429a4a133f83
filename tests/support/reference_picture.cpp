/*
 * Compares the top-left part of a screen with a stored PNG and can write that part as the new
 * reference. Pixels are compared with a tolerance per channel, and the share of those beyond it
 * decides the match. A screen may be larger than the compared size, but a reference must have
 * exactly that size.
 */
#include "tests/support/reference_picture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_support {

namespace {

std::string reference_path(const std::string& name) {
    return std::string(TALVOR_SOURCE_DIR) + "/tests/reference/" + name + ".png";
}

bool fits(const Screen& screen, uint32_t width, uint32_t height) {
    return screen.width >= width && screen.height >= height;
}

}  // namespace

bool updating_references() {
    // Any value other than "1", such as "0" or "yes", leaves the references alone.
    const char* update = std::getenv("TALVOR_UPDATE_REFERENCES");
    return update != nullptr && std::string(update) == "1";
}

double differing_share(const Screen& a, const Screen& b, uint32_t width, uint32_t height) {
    // A screen that is too small counts as wholly different, so it cannot pass as a match.
    if (!fits(a, width, height) || !fits(b, width, height)) return 1.0;
    size_t beyond = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (!near(a.at(x, y), b.at(x, y), kReferenceChannelTolerance)) ++beyond;
    return static_cast<double>(beyond) / (double(width) * height);
}

double lit_share(const Screen& screen, uint32_t width, uint32_t height) {
    // Here a screen that is too small counts as black, so a test that expects a lit picture fails
    // on it.
    if (!fits(screen, width, height)) return 0.0;
    size_t lit = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (!near(screen.at(x, y), Rgb{0, 0, 0}, kReferenceChannelTolerance)) ++lit;
    return static_cast<double>(lit) / (double(width) * height);
}

ReferenceMatch match_reference(const Screen& screen, uint32_t width, uint32_t height, const std::string& name) {
    ReferenceMatch m;
    const std::string path = reference_path(name);
    Screen reference;
    if (!read_png(path, &reference) || reference.width != width || reference.height != height) {
        m.why = path + " is missing or not " + std::to_string(width) + " x " + std::to_string(height) +
                " (TALVOR_UPDATE_REFERENCES=1 writes it)";
        return m;
    }
    if (!fits(screen, width, height)) {
        m.why = "the screen is smaller than the reference";
        return m;
    }
    m.differing = differing_share(screen, reference, width, height);
    // At 640 x 480 there are 307200 pixels: 153 differing ones still match, 154 do not.
    m.matched = m.differing <= kReferenceDifferingShare;
    if (!m.matched) {
        char text[200];
        std::snprintf(text, sizeof text, "%.3f %% of the pixels differ from %s (at most %.3f %% may)",
                      100 * m.differing, name.c_str(), 100 * kReferenceDifferingShare);
        m.why = text;
    }
    return m;
}

bool write_reference(const Screen& screen, uint32_t width, uint32_t height, const std::string& name) {
    if (!fits(screen, width, height)) return false;
    std::vector<uint8_t> bytes;
    // Three bytes a pixel, rows from the top without padding: 921600 bytes for 640 x 480.
    bytes.reserve(size_t{width} * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb& c = screen.at(x, y);
            bytes.insert(bytes.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that the rows are packed tightly. The folder must exist,
    // since libpng does not create it.
    return png_image_write_to_file(&image, reference_path(name).c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

}  // namespace test_support
