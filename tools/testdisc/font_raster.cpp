// Rasterises printable ASCII from a TrueType font into the test disc's two font
// pages and writes them as a C++ source: talvor_testdisc_font <font.ttf> <out.cpp>.
// Run by the build, so that the test disc's text can be read in a screenshot.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/testdisc/font_pages.h"

namespace {

using namespace testdisc;

// The first texel row of a cell is never drawn, and the last stays empty so
// that lines set 24 apart do not touch.
constexpr int kFirstRow = 1;
// With 24-texel cells this is 22, so ink may fill rows 1 to 22 while rows 0 and 23 stay blank.
constexpr int kInkRows = int(kFontCellTexels) - 2;
constexpr int kGapColumns = 1;          // kept empty right of a glyph
constexpr int kLargestPixelSize = 24;
constexpr int kSmallestPixelSize = 8;

// One character's bitmap, its rows packed without padding. top counts the rows from the baseline
// up to the first ink row.
struct Glyph {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<uint8_t> grey;   // rows x width, 0..255
};

// The pixels are copied out because FreeType reuses the face's glyph slot on the next load. The
// pixel size is whatever was last set on the face.
bool render(FT_Face face, char c, double squeeze, Glyph& glyph) {
    // FreeType takes 16.16 fixed point, so a squeeze of 0.5 becomes 0x8000. Only x is scaled, so
    // the baseline holds.
    FT_Matrix matrix = {FT_Fixed(std::lround(squeeze * 0x10000)), 0, 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // A blank such as the space has no pixels, so its pixel mode does not matter.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) return false;
    glyph.width = int(bitmap.width);
    glyph.rows = int(bitmap.rows);
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.grey.assign(size_t(glyph.width) * size_t(glyph.rows), 0);
    // Source rows are pitch bytes apart, which can be more than the width.
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            glyph.grey[size_t(y * glyph.width + x)] = bitmap.buffer[y * bitmap.pitch + x];
    return true;
}

// The largest pixel size at which every character's ink fits the cell's rows;
// the baseline row that goes with it.
bool choose_size(FT_Face face, int& pixel_size, int& baseline) {
    for (int size = kLargestPixelSize; size >= kSmallestPixelSize; --size) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) return false;
        int above = 0, below = 0;
        for (char c = kFontFirstChar; c <= kFontLastChar; ++c) {
            Glyph glyph;
            if (!render(face, c, 1.0, glyph)) return false;
            // A blank has no ink to fit.
            if (glyph.rows == 0) continue;
            above = std::max(above, glyph.top);
            // A glyph of 14 rows with top 10 reaches 4 rows below the baseline.
            below = std::max(below, glyph.rows - glyph.top);
        }
        // The tallest and the deepest glyph may be different characters, yet all share one
        // baseline, so the two extremes are added. With above 17 and below 5 the sum is 22, the
        // baseline is 18 and the ink covers rows 1 to 22. The face is left at this size, which
        // place() relies on.
        if (above + below <= kInkRows) {
            pixel_size = size;
            baseline = kFirstRow + above;
            return true;
        }
    }
    return false;
}

void put_texel(std::vector<uint8_t>& pages, uint16_t glyph_index, int x, int y, uint8_t grey) {
    // This has to match font_texel, which reads the pages back. Glyph 133 is cell 33 of page 1,
    // whose corner is texel (72, 72).
    const uint32_t page = glyph_index / kFontGlyphsPerPage, cell = glyph_index % kFontGlyphsPerPage;
    const I4Place at = i4_place(cell % kFontCellsPerRow * kFontCellTexels + uint32_t(x),
                                cell / kFontCellsPerRow * kFontCellTexels + uint32_t(y));
    // Rounds 0..255 to the nearest of 16 levels: 8 gives 0, 9 gives 1, 128 gives 8 and 255 gives
    // 15.
    const uint8_t level = uint8_t((grey * 15 + 127) / 255);
    uint8_t& byte = pages[page * kFontPageBytes + at.byte];
    // Two texels share a byte, so the neighbour's nibble is kept.
    byte = at.high ? uint8_t((byte & 0x0F) | level << 4) : uint8_t((byte & 0xF0) | level);
}

// Draws c into its cell, centred in `columns` texels and squeezed sideways when wider.
bool place(FT_Face face, char c, uint16_t glyph_index, int columns, int baseline, std::vector<uint8_t>& pages) {
    const int room = columns - kGapColumns;
    Glyph glyph;
    double squeeze = 1.0;
    for (;;) {
        if (!render(face, c, squeeze, glyph)) return false;
        if (glyph.width <= room) break;
        // Rendered widths are whole pixels, so one exact scaling could still come out too wide;
        // the extra 2% makes every pass narrower. A width of 14 in a room of 11 gives 0.77.
        squeeze *= double(room) / glyph.width * 0.98;
    }
    const int x0 = (room - glyph.width) / 2, y0 = baseline - glyph.top;
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            put_texel(pages, glyph_index, x0 + x, y0 + y, glyph.grey[size_t(y * glyph.width + x)]);
    return true;
}

bool write_source(const char* path, const char* font_name, int pixel_size, const std::vector<uint8_t>& pages) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    std::fprintf(out,
                 "// Written by talvor_testdisc_font from %s at %d pixels; rebuilt with the project.\n"
                 "#include \"tools/testdisc/font_pages.h\"\n\nnamespace testdisc {\n\n"
                 "const uint8_t kFontPageData[kFontPageCount * kFontPageBytes] = {\n",
                 font_name, pixel_size);
    for (size_t k = 0; k < pages.size(); ++k)
        std::fprintf(out, "%s0x%02X,%s", k % 16 == 0 ? "    " : "", pages[k], k % 16 == 15 ? "\n" : " ");
    std::fprintf(out, "};\n\n}  // namespace testdisc\n");
    // Buffered output may reach the disk only here, so a failed close counts as a failed write.
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: talvor_testdisc_font <font.ttf> <out.cpp>\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "talvor_testdisc_font: cannot open the font %s\n", argv[1]);
        return 1;
    }
    int pixel_size = 0, baseline = 0;
    if (!choose_size(face, pixel_size, baseline)) {
        std::fprintf(stderr, "talvor_testdisc_font: %s has no size whose ASCII fits a 24-texel cell\n", argv[1]);
        return 1;
    }
    // Starts blank, as only glyph bitmaps are written and the rest of each page must read as 0.
    std::vector<uint8_t> pages(kFontPageCount * kFontPageBytes, 0);
    // The 95 characters fit the 100 cells of a page.
    for (char c = kFontFirstChar; c <= kFontLastChar; ++c) {
        const uint16_t offset = uint16_t(c - kFontFirstChar);
        if (!place(face, c, uint16_t(kFullWidthFirstGlyph + offset), int(kFontCellTexels), baseline, pages) ||
            !place(face, c, uint16_t(kHalfWidthFirstGlyph + offset), int(kFontHalfCellTexels), baseline, pages)) {
            std::fprintf(stderr, "talvor_testdisc_font: %s cannot draw '%c'\n", argv[1], c);
            return 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Without a slash, npos + 1 wraps to 0 and the whole argument is kept.
    const std::string name = std::string(argv[1]).substr(std::string(argv[1]).find_last_of('/') + 1);
    // The output is opened only after every glyph is placed, so an earlier failure leaves an
    // existing file untouched.
    if (!write_source(argv[2], name.c_str(), pixel_size, pages)) {
        std::fprintf(stderr, "talvor_testdisc_font: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
