#pragma once
// The test disc's font: printable ASCII rasterised from a real typeface when the
// project is built (tools/testdisc/font_raster.cpp), stored as the game's font
// pages: 256 x 256 I4 textures whose first 240 x 240 texels are 10 x 10 cells of
// 24 x 24 texels (the game draws from those cells only). Page 0 holds
// the full-width glyphs, centred in their cells; page 1 the half-width ones, in
// the left 12 texels of theirs, since the game draws only that half.
#include <cstddef>
#include <cstdint>

namespace testdisc {

constexpr uint32_t kFontPageTexels = 256;   // width and height of a page
constexpr uint32_t kFontCellTexels = 24;
constexpr uint32_t kFontHalfCellTexels = 12;
constexpr uint32_t kFontCellsPerRow = kFontPageTexels / kFontCellTexels;
constexpr uint32_t kFontGlyphsPerPage = kFontCellsPerRow * kFontCellsPerRow;
constexpr uint32_t kFontPageCount = 2;
constexpr uint32_t kFontPageBytes = kFontPageTexels * kFontPageTexels / 2;   // I4: two texels a byte
constexpr char kFontFirstChar = ' ';
constexpr char kFontLastChar = '~';
constexpr uint16_t kFullWidthFirstGlyph = 0;                   // ' ' on page 0
constexpr uint16_t kHalfWidthFirstGlyph = kFontGlyphsPerPage;  // ' ' on page 1

// Both pages, page 0 first.
extern const uint8_t kFontPageData[kFontPageCount * kFontPageBytes];

// Where texel (x, y) of a page lies in its I4 bytes: 8 x 8 tiles in rows, each
// tile's texels in rows, the left texel of a pair in the high nibble.
struct I4Place {
    size_t byte;
    bool high;
};
constexpr I4Place i4_place(uint32_t x, uint32_t y) {
    const uint32_t tile = (y / 8) * (kFontPageTexels / 8) + x / 8;
    return {size_t{tile} * 32 + (y % 8) * 4 + (x % 8) / 2, x % 2 == 0};
}

// The intensity (0..15) of texel (x, y) of a glyph's cell.
inline uint8_t font_texel(uint16_t glyph, uint32_t x, uint32_t y) {
    const uint32_t page = glyph / kFontGlyphsPerPage, cell = glyph % kFontGlyphsPerPage;
    const I4Place at = i4_place(cell % kFontCellsPerRow * kFontCellTexels + x,
                                cell / kFontCellsPerRow * kFontCellTexels + y);
    const uint8_t byte = kFontPageData[page * kFontPageBytes + at.byte];
    return at.high ? byte >> 4 : byte & 0xF;
}

}  // namespace testdisc
