#pragma once
// A screenshot read back from a PNG file, as RGB pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Rgb {
    int r, g, b;
};

struct Screen {
    std::vector<Rgb> pixels;
    uint32_t width = 0, height = 0;
    const Rgb& at(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

// False when the file cannot be read as a PNG.
bool read_png(const std::string& path, Screen* screen);

// Each channel within `tolerance` of the expected value.
bool near(const Rgb& a, const Rgb& b, int tolerance = 3);

// Whole-screen counts for tests that compare large pictures, kept here so that they
// run at the support library's optimisation, not at that of the test programs:
// the pixels near `colour`, and the pixels of the columns from x_from on (over the
// size both screens have) where the two screens are not near each other.
size_t count_near(const Screen& screen, const Rgb& colour, int tolerance = 3);
size_t count_unlike(const Screen& a, const Screen& b, int tolerance = 3, uint32_t x_from = 0);

}  // namespace test_support
