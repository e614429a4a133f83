// The test disc's font pages hold real glyphs: ink only where the game draws,
// letters of one baseline, and the strokes a reader needs to tell them apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/testdisc/font_pages.h"

namespace {

using namespace testdisc;

constexpr uint8_t kInk = 8;   // of 15: half covered or more

uint16_t half(char c) { return uint16_t(kHalfWidthFirstGlyph + (c - kFontFirstChar)); }
uint16_t full(char c) { return uint16_t(kFullWidthFirstGlyph + (c - kFontFirstChar)); }

bool ink(uint16_t glyph, uint32_t x, uint32_t y) { return font_texel(glyph, x, y) >= kInk; }

// The first and last rows that hold any ink, or (-1, -1).
std::pair<int, int> ink_rows(uint16_t glyph) {
    int first = -1, last = -1;
    for (uint32_t y = 0; y < kFontCellTexels; ++y)
        for (uint32_t x = 0; x < kFontCellTexels; ++x)
            if (font_texel(glyph, x, y) != 0) {
                if (first < 0) first = int(y);
                last = int(y);
            }
    return {first, last};
}

// The longest run of inked texels down one column of the glyph.
int longest_column(uint16_t glyph) {
    int best = 0;
    for (uint32_t x = 0; x < kFontCellTexels; ++x)
        for (uint32_t y = 0, run = 0; y < kFontCellTexels; ++y) {
            run = ink(glyph, x, y) ? run + 1 : 0;
            best = std::max(best, int(run));
        }
    return best;
}

// The longest run of inked texels along one row of the glyph.
int longest_row(uint16_t glyph) {
    int best = 0;
    for (uint32_t y = 0; y < kFontCellTexels; ++y)
        for (uint32_t x = 0, run = 0; x < kFontCellTexels; ++x) {
            run = ink(glyph, x, y) ? run + 1 : 0;
            best = std::max(best, int(run));
        }
    return best;
}

TEST(TestDiscFont, InkLiesOnlyWhereTheGameDrawsAGlyph) {
    std::set<std::vector<uint8_t>> shapes;
    for (char c = kFontFirstChar; c <= kFontLastChar; ++c) {
        for (const uint16_t glyph : {half(c), full(c)}) {
            const bool half_width = glyph == half(c);
            std::vector<uint8_t> shape;
            bool any = false;
            for (uint32_t y = 0; y < kFontCellTexels; ++y)
                for (uint32_t x = 0; x < kFontCellTexels; ++x) {
                    const uint8_t t = font_texel(glyph, x, y);
                    shape.push_back(t);
                    any = any || t != 0;
                    // The first row is never drawn, the last parts lines, and a
                    // half-width glyph is drawn from its cell's left half.
                    const bool outside = y == 0 || y == kFontCellTexels - 1 || (half_width && x >= kFontHalfCellTexels);
                    if (outside) {
                        ASSERT_EQ(t, 0) << "'" << c << "' at " << x << "," << y;
                    }
                }
            EXPECT_EQ(any, c != ' ') << "'" << c << "'";
            if (c != ' ') {
                EXPECT_TRUE(shapes.insert(shape).second) << "'" << c << "' looks like another glyph";
            }
        }
    }
}

TEST(TestDiscFont, LettersShareABaselineAndDescendersGoBelowIt) {
    for (const auto& glyph_of : {half, full}) {
        const int baseline = ink_rows(glyph_of('H')).second;
        for (char c : std::string("ABEHIMTXZabcdehkmnorstuvwxz0123456789"))
            EXPECT_NEAR(ink_rows(glyph_of(c)).second, baseline, 1) << "'" << c << "'";
        for (char c : std::string("gjpqy")) EXPECT_GT(ink_rows(glyph_of(c)).second, baseline + 2) << "'" << c << "'";
        // Capitals stand taller than the small letters without ascenders.
        EXPECT_LT(ink_rows(glyph_of('H')).first, ink_rows(glyph_of('x')).first - 2);
    }
}

TEST(TestDiscFont, StrokesAreWhereTheLettersHaveThem) {
    for (const auto& glyph_of : {half, full}) {
        const int cap_height = ink_rows(glyph_of('H')).second - ink_rows(glyph_of('H')).first + 1;
        for (char c : std::string("IlH|")) EXPECT_GE(longest_column(glyph_of(c)), cap_height - 1) << "'" << c << "'";
        for (char c : std::string("-_T")) EXPECT_GE(longest_row(glyph_of(c)), 5) << "'" << c << "'";
        EXPECT_LE(longest_column(glyph_of('-')), 3);
        EXPECT_LE(longest_row(glyph_of('I')), 6);
        // 'O' is a ring: its centre is empty, with ink left and right of it.
        const uint16_t o = glyph_of('O');
        const auto [top, bottom] = ink_rows(o);
        const uint32_t middle = uint32_t(top + bottom) / 2;
        uint32_t left = kFontCellTexels, right = 0;
        for (uint32_t x = 0; x < kFontCellTexels; ++x)
            if (ink(o, x, middle)) left = std::min(left, x), right = std::max(right, x);
        ASSERT_LT(left + 3, right);
        EXPECT_EQ(font_texel(o, (left + right) / 2, middle), 0);
    }
}

}  // namespace
