#pragma once
// The battle's result screen in a screenshot of the 640 x 480 screen drawn at a
// whole scale from the X screen's corner: the first separating line of the
// marshal's and of a monster's result window, and the dark above them.
#include "tests/support/screen.h"

namespace test_support {

// A near-white pixel in a short column around (x, y) of the game's screen.
inline bool result_line_near(const Screen& screen, int scale, int x, int y) {
    for (int dy = -8; dy <= 8; ++dy) {
        const Rgb& c = screen.at(x * scale, (y + dy) * scale);
        if (c.r > 200 && c.g > 200 && c.b > 200) return true;
    }
    return false;
}

inline bool battle_result_screen_shown(const Screen& screen, int scale) {
    if (screen.width < 640u * scale || screen.height < 480u * scale) return false;
    const Rgb above = screen.at(320 * scale, 60 * scale);
    return result_line_near(screen, scale, 320, 84 + 36) && result_line_near(screen, scale, 112, 256 + 36) &&
           above.r + above.g + above.b < 30;
}

}  // namespace test_support
