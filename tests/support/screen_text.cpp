/*
 * Checks that text on a screenshot matches the font's own texels. For each screen pixel of a glyph
 * it works back to a point in the glyph's cell, then predicts light or dark from the ink there.
 * Results add up in the caller's TextCheck, so several texts can share one summary.
 */
#include "tests/support/screen_text.h"

#include <cmath>
#include <cstdint>

#include "tools/testdisc/font_pages.h"

namespace test_support {

namespace {

constexpr int kLineHeight = 24;
constexpr int kHalfGlyphWidth = 12;
constexpr double kFullInk = 0.8;  // of the filtered texels
constexpr int kLightLevel = 128;  // the pixel over it
constexpr int kReportedDifferences = 5;

// Zero outside the cell lets callers read one texel past an edge, and keeps negative coordinates
// from wrapping in the unsigned casts.
int font_texel_or_empty(uint16_t glyph, int x, int y) {
    const int cell = static_cast<int>(testdisc::kFontCellTexels);
    if (x < 0 || y < 0 || x >= cell || y >= cell) return 0;
    return testdisc::font_texel(glyph, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// The ink under a point of a glyph's cell as the linear filter reads it, 0 to 1.
double filtered_ink(uint16_t glyph, double tx, double ty) {
    // Texel centres lie at halves: tx 3.25 gives fx 2.75, so a quarter of texel 2 and three
    // quarters of texel 3. Floor, not a plain cast, keeps the weights within 0 to 1 when fx is
    // negative.
    const double fx = tx - 0.5, fy = ty - 0.5;
    const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    const double ax = fx - x, ay = fy - y;
    const double top = font_texel_or_empty(glyph, x, y) * (1 - ax) + font_texel_or_empty(glyph, x + 1, y) * ax;
    const double bottom = font_texel_or_empty(glyph, x, y + 1) * (1 - ax) + font_texel_or_empty(glyph, x + 1, y + 1) * ax;
    return (top * (1 - ay) + bottom * ay) / 15.0;
}

}  // namespace

std::string TextCheck::summary() const {
    return std::to_string(light) + " light and " + std::to_string(dark) + " dark pixels checked, " +
           std::to_string(wrong) + " wrong:" + first_wrong;
}

void check_half_width_text(const Screen& screen, int scale, int x, int top, const std::string& text, int dark_level,
                           TextCheck* check) {
    if (screen.width < static_cast<uint32_t>(640 * scale) || screen.height < static_cast<uint32_t>(480 * scale)) {
        ++check->wrong;
        check->first_wrong += " the screen is smaller than the window";
        return;
    }
    for (size_t k = 0; k < text.size(); ++k) {
        const auto glyph = static_cast<uint16_t>(testdisc::kHalfWidthFirstGlyph + (text[k] - ' '));
        // x and top are in unscaled units of the 640 by 480 window; only the pixel loops multiply
        // by scale.
        const int left = x + kHalfGlyphWidth * static_cast<int>(k);
        for (int py = top * scale; py < (top + kLineHeight) * scale; ++py) {
            for (int px = left * scale; px < (left + kHalfGlyphWidth) * scale; ++px) {
                // A half-width glyph maps its cell's 12 columns onto 12 units and
                // the cell's rows 1 to 24 onto the line's 24.
                const double tx = (px + 0.5) / scale - left;
                const double ty = 1 + ((py + 0.5) / scale - top) * 23.0 / 24.0;
                const int cx = static_cast<int>(tx), cy = static_cast<int>(ty);
                const Rgb& pixel = screen.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
                const int level = (pixel.r + pixel.g + pixel.b) / 3;
                // Dark is expected only where the nearest texel and its eight neighbours have no
                // ink. Pixels on a glyph's soft edge meet neither test and are not counted.
                bool empty = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) empty = empty && font_texel_or_empty(glyph, cx + dx, cy + dy) == 0;
                bool bad = false;
                if (filtered_ink(glyph, tx, ty) >= kFullInk) {
                    ++check->light;
                    bad = level < kLightLevel;
                } else if (empty) {
                    ++check->dark;
                    bad = level > dark_level;
                }
                // The count rises for each bad pixel, but only the first five are described,
                // across all calls sharing this check.
                if (bad && check->wrong++ < kReportedDifferences)
                    check->first_wrong += " '" + std::string(1, text[k]) + "' at " + std::to_string(px) + "," +
                                          std::to_string(py) + ": " + std::to_string(level);
            }
        }
    }
}

}  // namespace test_support
