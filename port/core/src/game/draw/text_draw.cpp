// Text drawing with the game's bitmap font. Main thread only.
#include "port/core/src/game/draw/text_draw.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr int32_t kCellTexels = 24;
constexpr int32_t kHalfCellTexels = 12;
constexpr float kDefaultLineHeight = 24.0f;
// A page is a grid of 10 by 10 cells: glyph 257 is on page 2, row 5, column 7.
constexpr int32_t kGlyphsPerPage = 100;
constexpr int32_t kFontKind = 8;
// Ids of messages of which only the first code is used. They give the line break, the space and
// the first glyph of the half-width and full-width ASCII runs.
constexpr int32_t kMessageNewline = 0;
constexpr int32_t kMessageSpace = 1;
constexpr int32_t kMessageHalfBase = 2;
constexpr int32_t kMessageFullBase = 3;
constexpr uint8_t kSolidDefault[4] = {0x40, 0x20, 0x20, 0x80};

// The full-width Shift-JIS forms of ASCII 0x20..0x7E, in ASCII order.
constexpr uint16_t kFullWidth[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C,
    0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147,
    0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268,
    0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285,
    0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};

const GfxTexture* bank_image(int32_t kind, int32_t sub, int32_t index) {
    return static_cast<const GfxTexture*>(asset_get(kind, sub, index));
}

// Setting a null source is allowed: draw_asset_image then answers null, and text_draw_codes leaves
// the glyphs out but still advances the pen.
AssetImageSource g_source = &bank_image;
float g_depth = 0.0f;
// Both are 0 until text_init has run, and until then glyph 0 counts as a line break when text is
// measured or drawn.
uint16_t g_newline = 0;
uint16_t g_space = 0;

// Drops the half-width flag and keeps the bare glyph index of the first code. An empty message
// gives 0.
uint16_t message_glyph(int32_t id) {
    uint16_t codes[kMessageCodesMax];
    const int32_t count = text_get_message(kMessageCodesMax, codes, id);
    return count > 0 ? static_cast<uint16_t>(codes[0] & kGlyphIndexMask) : 0;
}

// Byte ranges of a two-byte Shift-JIS character. The gap from 0xA0 to 0xDF holds the single-byte
// katakana, which must not swallow the byte after them.
bool lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool trail_byte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

const uint8_t kGrey[4] = {0x80, 0x80, 0x80, 0x80};
void grey(uint8_t alpha, uint8_t out[4]) {
    std::memcpy(out, kGrey, 4);
    out[3] = alpha;
}

}  // namespace

void draw_set_asset_source(AssetImageSource source) { g_source = source; }

const GfxTexture* draw_asset_image(int32_t kind, int32_t sub, int32_t index) {
    return g_source != nullptr ? g_source(kind, sub, index) : nullptr;
}

// The newline and space glyphs are looked up once and kept, so a change of the message data needs
// another call.
void text_init() {
    g_depth = prim_depth_from_u32(0);
    g_newline = message_glyph(kMessageNewline);
    g_space = message_glyph(kMessageSpace);
}

int text_load_font() {
    // The main.dol image stands for its converted TPL in the bank.
    return asset_register_font(kFontKind, 0, nullptr, const_cast<uint8_t*>(doldata_font_tpl()));
}

// In this file only draw_solid_rect draws at this depth; text_draw_codes uses kScreenPlaneDepth.
void text_set_depth(uint32_t value) { g_depth = prim_depth_from_u32(value); }
float text_depth() { return g_depth; }
uint16_t text_glyph_newline() { return g_newline; }
uint16_t text_glyph_space() { return g_space; }

// The font holds its ASCII glyphs in one run, so a code is the run's first glyph plus the
// character's distance from the space. Both "A" (0x41) and its full-width form 0x8260 give 33. The
// full_width argument alone picks the run, so a full-width character in the input comes out
// half-width when it is 0. The output has no terminator; the count is the only length.
int32_t text_convert(const char* text, int32_t max, uint16_t* codes, int full_width) {
    if (text == nullptr || codes == nullptr) return 0;
    const uint16_t base = full_width ? message_glyph(kMessageFullBase)
                                     : static_cast<uint16_t>(message_glyph(kMessageHalfBase) | kGlyphHalfWidth);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t length = std::strlen(text);
    if (length > kTextBufferChars - 1) length = kTextBufferChars - 1;
    int32_t count = 0;
    for (size_t i = 0; i < length && count < max;) {
        const uint8_t b = bytes[i];
        // A lead byte at the very end, or one without a valid trail byte, is not paired. It falls
        // through to the single-byte case and is dropped there.
        if (lead_byte(b) && i + 1 < length && trail_byte(bytes[i + 1])) {
            const uint16_t pair = static_cast<uint16_t>((b << 8) | bytes[i + 1]);
            for (int32_t k = 0; k < 95; ++k) {
                if (kFullWidth[k] == pair) {
                    codes[count++] = static_cast<uint16_t>(base + k);
                    break;
                }
            }
            // Both bytes are skipped even when the pair is not in the table, or a trail byte such
            // as 0x41 would be read again as a letter.
            i += 2;
            continue;
        }
        // Control characters lie outside the range, so a "\n" in the string gives no code and no
        // line break.
        if (b >= 0x20 && b <= 0x7E) codes[count++] = static_cast<uint16_t>(base + (b - 32));
        ++i;
    }
    return count;
}

int32_t text_printf(int32_t max, uint16_t* codes, int full_width, const char* format, ...) {
    char buffer[kTextBufferChars];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return text_convert(buffer, max, codes, full_width);
}

// Must step through the codes as text_draw_codes does, or the measured box and the drawn text
// differ. The outputs are zeroed first, so a call that answers 0 leaves 0 in those it was given.
int text_measure(int32_t count, const uint16_t* codes, float* width, float* height, float glyph_width,
                 float line_height, float spacing) {
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    if (width == nullptr || height == nullptr || codes == nullptr || count <= 0) return 0;
    const float line = line_height < 0 ? kDefaultLineHeight : line_height;
    float widest = 0, current = 0, heights = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t g = codes[i] & kGlyphIndexMask;
        if (g == g_newline) {
            heights += line;
            current = 0;
            continue;
        }
        const float w = (codes[i] & kGlyphHalfWidth) ? kHalfCellTexels : kCellTexels;
        // A given glyph_width is the width of a full cell, and half-width glyphs scale with it:
        // with 12, they take 12 / 24 * 12 = 6. Spacing is subtracted, so a positive value tightens
        // the text.
        current += (glyph_width < 0 ? w : w / kCellTexels * glyph_width) - spacing;
        if (current > widest) widest = current;
    }
    // Codes made up of line breaks alone have no size. Otherwise spacing is added back once, since
    // no glyph follows the last: three full cells with spacing 2 give 3 * 22 + 2 = 68. The last
    // line has no break of its own, so its height is added too.
    if (widest <= 0) return 0;
    *width = spacing + widest;
    *height = line + heights;
    return 1;
}

// Negative glyph_width or line_height selects the font's own size. Answers 1 once the codes were
// walked, even if no font page was found and nothing was drawn.
int text_draw_codes(int32_t blend_mode, const uint8_t* colour, int32_t count, const uint16_t* codes, float x, float y,
                    float glyph_width, float line_height, float spacing) {
    if (count == 0 || codes == nullptr || colour == nullptr) return 0;
    // One prim serves all glyphs, with only texture, coordinates and position changing. That works
    // because prim_draw copies the prim when it batches and draws it at once otherwise.
    GfxRectTex prim{};
    prim.head.tag = 0x40807148;
    prim.head.program = kRectTexProgram;
    prim_set_blend(&prim, blend_mode);
    prim_set_matrix(&prim, 2);
    std::memcpy(&prim.colour, colour, 4);
    prim.z0 = prim.z1 = kScreenPlaneDepth;
    const float line = line_height < 0 ? kDefaultLineHeight : line_height;
    // Callers count from the top left of a 640 x 480 screen, while prims are centred: (320, 240)
    // becomes (0, 0).
    float pen_x = x - 320, pen_y = y - 240;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t g = codes[i] & kGlyphIndexMask;
        if (g == g_newline) {
            pen_x = x - 320;
            pen_y += line;
            continue;
        }
        const int32_t w = (codes[i] & kGlyphHalfWidth) ? kHalfCellTexels : kCellTexels;
        const float drawn = glyph_width < 0 ? static_cast<float>(w) : static_cast<float>(w) / kCellTexels * glyph_width;
        const GfxTexture* page = draw_asset_image(kFontKind, 0, g / kGlyphsPerPage);
        if (page != nullptr && page->image != nullptr && prim_set_tex_keep_mode(&prim, page, 0)) {
            const float tw = page->image->width, th = page->image->height;
            const int32_t col = g % 10, row = (g / 10) % 10;
            // For column 7, row 5 of a page, s starts at texel 168 and t runs from 121 to 144,
            // leaving out the cell's top row. A half-width glyph fills the left 12 texels of its
            // cell, so s1 depends on w.
            prim.s0 = static_cast<float>(kCellTexels * col) / tw;
            prim.t0 = static_cast<float>(kCellTexels * row + 1) / th;
            prim.s1 = static_cast<float>(kCellTexels * col + w) / tw;
            prim.t1 = static_cast<float>(kCellTexels * row + kCellTexels) / th;
            // The line height also stretches the glyph itself, not just the distance between
            // lines.
            prim.x0 = pen_x, prim.y0 = pen_y;
            prim.x1 = pen_x + drawn, prim.y1 = pen_y + line;
            prim_draw(&prim);
        }
        // Advances for a glyph without a page too, so the rest of the line keeps its place.
        pen_x += drawn - spacing;
    }
    return 1;
}

int text_draw_alpha(uint8_t alpha, int32_t count, const uint16_t* codes, float x, float y) {
    uint8_t colour[4];
    grey(alpha, colour);
    return text_draw_codes(0, colour, count, codes, x, y, -1, 24, 0);
}

int text_draw_color(const uint8_t* colour, int32_t count, const uint16_t* codes, float x, float y) {
    return text_draw_codes(0, colour, count, codes, x, y, -1, 24, 0);
}

int text_draw_sized(uint8_t alpha, int32_t count, const uint16_t* codes, float x, float y, float glyph_width,
                    float line_height, float spacing) {
    uint8_t colour[4];
    grey(alpha, colour);
    return text_draw_codes(0, colour, count, codes, x, y, glyph_width, line_height, spacing);
}

int text_draw_color_sized(const uint8_t* colour, int32_t count, const uint16_t* codes, float x, float y,
                          float glyph_width, float line_height, float spacing) {
    return text_draw_codes(0, colour, count, codes, x, y, glyph_width, line_height, spacing);
}

// An empty message gives a count of 0, for which text_draw_codes draws nothing and answers 0.
int text_draw_message(int32_t blend_mode, const uint8_t* colour, int32_t id, float x, float y, float glyph_width,
                      float line_height, float spacing) {
    uint16_t codes[kMessageCodesMax];
    const int32_t count = text_get_message(kMessageCodesMax, codes, id);
    return text_draw_codes(blend_mode, colour, count, codes, x, y, glyph_width, line_height, spacing);
}

int text_draw_message_grey(uint8_t alpha, int32_t id, float x, float y) {
    uint8_t colour[4];
    grey(alpha, colour);
    return text_draw_message(0, colour, id, x, y, -1, 24, 0);
}

int text_draw_message_color(const uint8_t* colour, int32_t id, float x, float y) {
    return text_draw_message(0, colour, id, x, y, -1, 24, 0);
}

int text_draw_message_alpha(uint8_t alpha, int32_t id, float x, float y, float glyph_width, float line_height,
                            float spacing) {
    uint8_t colour[4];
    grey(alpha, colour);
    return text_draw_message(0, colour, id, x, y, glyph_width, line_height, spacing);
}

int text_draw_message_sized(const uint8_t* colour, int32_t id, float x, float y, float glyph_width, float line_height,
                            float spacing) {
    return text_draw_message(0, colour, id, x, y, glyph_width, line_height, spacing);
}

int text_printf_draw(uint8_t alpha, int full_width, const char* format, float x, float y, ...) {
    char buffer[kTextBufferChars];
    va_list args;
    va_start(args, y);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Cannot overflow: the formatted text is cut to 255 bytes, and each code uses up at least one
    // of them.
    uint16_t codes[kMessageCodesMax];
    const int32_t count = text_convert(buffer, kMessageCodesMax, codes, full_width);
    uint8_t colour[4];
    grey(alpha, colour);
    return text_draw_codes(0, colour, count, codes, x, y, -1, 24, 0);
}

// Takes the same top-left coordinates as the text: x 0 with width 640 covers -320 to 320. Going
// through prim_draw keeps the rect in order with text in the HUD batch.
void draw_solid_rect(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* colour) {
    GfxRect rect{};
    rect.head.tag = kRectTag;
    rect.head.program = kRectProgram;
    std::memcpy(&rect.colour, colour != nullptr ? colour : kSolidDefault, 4);
    rect.x0 = static_cast<float>(x - 320), rect.y0 = static_cast<float>(y - 240), rect.z0 = g_depth;
    rect.x1 = static_cast<float>(x + width - 320), rect.y1 = static_cast<float>(y + height - 240), rect.z1 = g_depth;
    prim_set_blend(&rect, 0);
    prim_set_matrix(&rect, 2);
    prim_draw(&rect);
}
