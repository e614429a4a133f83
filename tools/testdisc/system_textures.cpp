/*
 * Draws the test disc's interface textures texel by texel: target markers, window frames, a
 * clock's face and hands, the cursor's edge and the title pictures. Each function returns
 * TplImageSpec values, which build_tpl can turn into a file, and fills the texels itself because
 * build_tpl would fill an empty list from its seed. Round shapes are measured from texel centres,
 * hence the added 0.5, which keeps them symmetrical.
 */
#include "tools/testdisc/system_textures.h"

#include <algorithm>
#include <cmath>

namespace testdisc {

namespace {

constexpr uint32_t kFormatI4 = 0;
constexpr uint32_t kFormatIa8 = 3;
constexpr uint32_t kFormatRgb5a3 = 5;
constexpr uint32_t kFormatC4 = 8;
constexpr uint16_t kC4Entries = 16;
constexpr int kCornerRadius = 8;
constexpr uint8_t kFillIndex = 0, kBorderIndex = 1, kHighlightIndex = 2, kOutsideIndex = 3;
constexpr uint32_t kClamp = 0, kRepeat = 1, kNearest = 0;
constexpr uint16_t kHalfOpaque = 0x4000;  // RGB5A3 with a 3-bit alpha of 4 (and no colour bits yet)

// The face's size puts its pivot 64 units right of and 54 below its corner.
constexpr uint16_t kFaceWidth = 128, kFaceHeight = 108;
constexpr double kFaceRadius = 40, kFaceRing = 4;
constexpr uint16_t kHandImageEdge = 64;

uint16_t ia8(uint8_t alpha, uint8_t intensity) { return static_cast<uint16_t>(alpha << 8 | intensity); }

// An opaque RGB5A3 colour (RGB555) as a translucent one (4-bit channels).
uint16_t half_opaque(uint16_t opaque) {
    // Drops each channel's lowest bit, 0x1F becoming 0xF, so opaque white 0xFFFF turns into
    // 0x4FFF. Bit 15 of the input is left behind, since a set bit 15 would mark the result as
    // opaque RGB555.
    const auto channel = [&](int shift) { return static_cast<uint16_t>(((opaque >> shift) & 0x1F) >> 1); };
    return static_cast<uint16_t>(kHalfOpaque | channel(10) << 8 | channel(5) << 4 | channel(0));
}

// The marker's letters, 5 x 7 dots a row from the top, the highest bit the leftmost.
struct MarkerGlyph {
    char letter;
    uint8_t rows[7];
};
constexpr MarkerGlyph kMarkerGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
};
constexpr int kGlyphColumns = 5, kGlyphRows = 7, kGlyphDot = 5;  // a dot is 5 x 5 texels
constexpr double kMarkerRingOuter = 31, kMarkerRingInner = 26;
constexpr uint16_t kMarkerLetter = 0xFFFF;  // opaque white
constexpr uint16_t kMarkerDisc = 0x3008;    // translucent dark blue behind the letter

// Column 0 is bit 4 of the row's byte, so the top row of A, 0x0E, lights columns 1 to 3. The
// caller keeps column and row inside the 5 x 7 grid; a letter without a glyph has no dots and
// leaves a plain disc.
bool glyph_dot(char letter, int column, int row) {
    for (const MarkerGlyph& g : kMarkerGlyphs)
        if (g.letter == letter) return (g.rows[row] >> (kGlyphColumns - 1 - column)) & 1;
    return false;
}

}  // namespace

TplImageSpec target_marker_image() {
    // One cell for each byte of kTargetMarkerLetters, set side by side in a single image.
    constexpr int kCells = sizeof kTargetMarkerLetters;
    TplImageSpec image{static_cast<uint16_t>(kTargetMarkerCell * kCells), kTargetMarkerCell, kFormatRgb5a3, 0};
    image.texels.assign(size_t{image.width} * image.height, 0);
    const int glyph_left = (kTargetMarkerCell - kGlyphColumns * kGlyphDot) / 2;
    const int glyph_top = (kTargetMarkerCell - kGlyphRows * kGlyphDot) / 2;
    for (int cell = 0; cell < kCells; ++cell)
        for (int y = 0; y < kTargetMarkerCell; ++y)
            for (int x = 0; x < kTargetMarkerCell; ++x) {
                const double r = std::hypot(x + 0.5 - kTargetMarkerCell / 2.0, y + 0.5 - kTargetMarkerCell / 2.0);
                const int column = (x - glyph_left) / kGlyphDot, row = (y - glyph_top) / kGlyphDot;
                // The lower bounds are tested on x and y because integer division rounds towards
                // zero: one texel left of the glyph, -1 / 5 also gives column 0. This test must
                // also come before glyph_dot, which would otherwise read outside the glyph's rows.
                const bool in_glyph = x >= glyph_left && y >= glyph_top && column < kGlyphColumns && row < kGlyphRows;
                uint16_t texel = 0;
                // The letter wins over the disc; beyond it the disc reaches to radius 26 and the
                // ring to 31, and the corners stay 0, which is fully transparent in RGB5A3.
                if (in_glyph && glyph_dot(kTargetMarkerLetters[cell], column, row)) texel = kMarkerLetter;
                else if (r < kMarkerRingInner) texel = kMarkerDisc;
                else if (r < kMarkerRingOuter) texel = kCursorLight;
                image.texels[size_t{image.width} * y + size_t(kTargetMarkerCell * cell + x)] = texel;
            }
    return image;
}

TplImageSpec window_frame_image(int style) {
    const uint16_t width = style == 0 ? 48 : 24, height = style == 0 ? 40 : 24;
    TplImageSpec image{width, height, kFormatC4, kC4Entries};
    // Only entries 0 to 3 are used; the other twelve stay 0.
    image.palette.assign(kC4Entries, 0);
    image.palette[kFillIndex] = kWindowFill;
    image.palette[kBorderIndex] = kWindowBorder;
    image.palette[kHighlightIndex] = kWindowHighlight;
    image.palette[kOutsideIndex] = kWindowOutside;
    image.texels.resize(size_t{width} * height);
    // The depth of a texel's centre inside the frame's rounded outline: along the
    // edges the distance to the edge, in a corner the distance to the corner's arc.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Clamping to the corner centres makes one formula serve edges and corners. In a 24 x
            // 24 frame, texel (0, 12) is 7.5 from its clamped point, depth 0.5; texel (0, 0) is
            // about 10.6 away, depth -2.6, and so outside. Depth never exceeds 8, so border and
            // highlight together must not be wider than that if any fill is to remain. Both sides
            // must measure at least 16, or the clamp's bounds would cross.
            const double cx = std::clamp<double>(px, kCornerRadius, width - kCornerRadius);
            const double cy = std::clamp<double>(py, kCornerRadius, height - kCornerRadius);
            const double depth = kCornerRadius - std::hypot(px - cx, py - cy);
            uint8_t index = kFillIndex;
            if (depth < 0) index = kOutsideIndex;
            else if (depth < kWindowBorderTexels) index = kBorderIndex;
            else if (depth < kWindowBorderTexels + kWindowHighlightTexels) index = kHighlightIndex;
            image.texels[size_t{width} * y + x] = index;
        }
    }
    return image;
}

TplImageSpec clock_face_image() {
    TplImageSpec image{kFaceWidth, kFaceHeight, kFormatIa8, 0};
    image.texels.resize(size_t{kFaceWidth} * kFaceHeight);
    for (int y = 0; y < kFaceHeight; ++y) {
        for (int x = 0; x < kFaceWidth; ++x) {
            const double r = std::hypot(x + 0.5 - kFaceWidth / 2.0, y + 0.5 - kFaceHeight / 2.0);
            uint16_t texel = 0;
            // A faint dark disc up to radius 36, then an opaque light ring up to 40; the rest
            // stays transparent.
            if (r < kFaceRadius - kFaceRing) texel = ia8(0x60, 0x20);
            else if (r < kFaceRadius) texel = ia8(0xFF, 0xF0);
            image.texels[size_t{kFaceWidth} * y + x] = texel;
        }
    }
    return image;
}

TplImageSpec clock_hand_image(bool fast) {
    TplImageSpec image{kHandImageEdge, kHandImageEdge, kFormatIa8, 0};
    image.texels.resize(size_t{kHandImageEdge} * kHandImageEdge);
    const int centre = kHandImageEdge / 2;
    // The hand points up from the image's centre, (32, 32), with a short tail below it: the fast
    // one covers rows 2 to 32 and columns 31 and 32, the slow one rows 12 to 33 and columns 30 to
    // 33. A reach above 32 would index before the first row.
    const int reach = fast ? 30 : 20, half_width = fast ? 1 : 2;
    for (int y = centre - reach; y < centre + half_width; ++y)
        for (int x = centre - half_width; x < centre + half_width; ++x)
            image.texels[size_t{kHandImageEdge} * y + x] = ia8(0xFF, fast ? 0xFF : 0xC0);
    return image;
}

TplImageSpec cursor_edge_image() {
    TplImageSpec image{kCursorEdgeWidth, kCursorEdgeLength, kFormatRgb5a3, 0};
    image.wrap_s = kClamp;
    // The bands repeat along t, so the join is even only if the length holds whole pairs of light
    // and deep bands.
    image.wrap_t = kRepeat;
    image.filter = kNearest;
    image.texels.resize(size_t{kCursorEdgeWidth} * kCursorEdgeLength);
    for (int t = 0; t < kCursorEdgeLength; ++t) {
        const uint16_t colour = (t / kCursorBandTexels) % 2 == 0 ? kCursorLight : kCursorDeep;
        for (int s = 0; s < kCursorEdgeWidth; ++s) {
            // Counts from the nearer side, so both sides fade alike: the outermost column is
            // clear, the next translucent, the inner ones opaque.
            const int from_side = std::min(s, kCursorEdgeWidth - 1 - s);
            image.texels[size_t{kCursorEdgeWidth} * t + s] =
                from_side == 0 ? 0 : from_side == 1 ? half_opaque(colour) : colour;
        }
    }
    return image;
}

std::vector<TplImageSpec> title_pictures() {
    std::vector<TplImageSpec> images;
    for (int i = 0; i < kTitlePictures; ++i) {
        // A picture's place in the list is its number, so the dark ones also keep the plate at its
        // index.
        if (i == kTitlePlatePicture) {
            TplImageSpec plate{kTitlePlateWidth, kTitlePlateHeight, kFormatRgb5a3, 0};
            plate.texels.assign(size_t{kTitlePlateWidth} * kTitlePlateHeight, kTitlePlateColour);
            images.push_back(plate);
        } else {
            TplImageSpec dark{16, 16, kFormatI4, 0};
            // The zeros have to be written out, as an empty list would get the seed's pattern
            // instead of black.
            dark.texels.assign(16 * 16, 0);
            images.push_back(dark);
        }
    }
    return images;
}

}  // namespace testdisc
