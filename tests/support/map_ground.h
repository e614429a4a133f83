#pragma once
// How much of a map's middle shows the test disc's ground on a screenshot.
#include <cstdint>

#include "tests/support/screen.h"

namespace test_support {

// The share of the map's middle (inside the HUD's windows) that shows the test disc's
// earth: browns, never the black of a map without its ground or under its overlay.
inline double earth_share(const Screen& screen) {
    constexpr uint32_t kX0 = 150, kX1 = 490, kY0 = 130, kY1 = 350;
    if (screen.width < kX1 || screen.height < kY1) return 0.0;
    int earth = 0, all = 0;
    for (uint32_t y = kY0; y < kY1; y += 4)
        for (uint32_t x = kX0; x < kX1; x += 4, ++all) {
            const Rgb& p = screen.at(x, y);
            earth += p.r >= 30 && p.r > p.g + 8 && p.g > p.b + 4 ? 1 : 0;
        }
    return double(earth) / all;
}

}  // namespace test_support
