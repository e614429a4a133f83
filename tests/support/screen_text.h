#pragma once
// Text of the test disc's font on a screenshot of the program's window, checked
// pixel by pixel against the font's glyphs.
#include <string>

#include "tests/support/screen.h"

namespace test_support {

struct TextCheck {
    int light = 0, dark = 0, wrong = 0;
    std::string first_wrong;  // the first few differences
    bool passed() const { return wrong == 0 && light > 0; }
    std::string summary() const;
};

// A line of half-width glyphs drawn at (x, top) in the game's 640 x 480 units,
// `scale` pixels a unit: over a texel of full ink the screen is light, and where
// a texel and its neighbours have none its level is at most dark_level. Adds the
// pixels checked to `check`.
void check_half_width_text(const Screen& screen, int scale, int x, int top, const std::string& text, int dark_level,
                           TextCheck* check);

}  // namespace test_support
