/*
 * Lays out and draws the HUD's text: messages are fetched or strings converted into glyph buffers
 * on the stack, then squeezed to a width or broken into lines, and drawn with a shadow. Widths
 * given in characters count two glyphs each, as a glyph advances by half the text size. The notice
 * list keeps message numbers and glyph counts between frames and fetches the text anew for each
 * draw; the other routines keep nothing.
 */
#include "port/core/src/game/hud/hud_text.h"

#include <cstring>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr int32_t kFitGlyphs = 100;
constexpr int32_t kCentredGlyphs = 40;
constexpr int32_t kBoxGlyphs = 256;
constexpr int32_t kNoticeGlyphs = 20;
constexpr int32_t kReplacedGlyphMessage = 0, kReplacementGlyphMessage = 1;

// The two frame widths meet: 12 glyphs give 12 * 12 + 56 = 200, the fixed width used beyond that,
// where the text is squeezed instead.
constexpr int32_t kNoticeHeight = 32, kNoticeWideFrame = 200, kNoticeGlyphFrame = 12, kNoticeFrameExtra = 56;
constexpr int32_t kNoticeWideAfter = 12;
constexpr float kNoticeTextX = 40, kNoticeTextY = 4, kNoticeIconAt = 16, kNoticeIconSize = -32;
constexpr int32_t kNoticeTextChars = 6;
constexpr float kNoticeGlyph = 24;

constexpr float kMessageX = 75, kMessageY = 197, kMessageW = 490, kMessageH = 85;
constexpr float kMessageTextX = 80, kMessageTextY = 202;
constexpr int32_t kMessageLines = 3, kMessageChars = 20, kMessageGlyph = 24;
constexpr uint8_t kOpaque = 128;

// The shadow takes the text's alpha, so the two fade together.
void shadow_of(const uint8_t* color, uint8_t out[4]) {
    std::memcpy(out, kHudShadowRgb, 3);
    out[3] = color[3];
}

// The shadow 2 units right and down, then the text.
void draw_shadowed(const uint8_t* color, int32_t count, const uint16_t* glyphs, float x, float y, float width,
                   float height) {
    uint8_t shadow[4];
    shadow_of(color, shadow);
    text_draw_color_sized(shadow, count, glyphs, x + kHudShadowOffset, y + kHudShadowOffset, width, height, 0);
    text_draw_color_sized(color, count, glyphs, x, y, width, height, 0);
}

// Compares the glyph index alone, so other bits set in a glyph do not hide a newline or a space.
bool is_code(uint16_t glyph, uint16_t code) { return (glyph & kGlyphIndexMask) == (code & kGlyphIndexMask); }

// Shared end of the text box routines: breaks the glyphs into lines, then fits the lines into the
// height of lines_max.
void draw_box(float x, float y, int32_t lines_max, int32_t width_chars, int32_t size, const uint8_t* color,
              int32_t count, const uint16_t* glyphs) {
    HudLineBreaks breaks{text_glyph_newline(), text_glyph_space(), {}, {}};
    const int32_t lines = hud_text_box_lines(count, glyphs, 2 * width_chars, &breaks);
    if (lines == 0) return;
    // Too many lines are flattened, not cut: 4 lines in a box for 3 at size 24 become 3 * 24 / 4 =
    // 18 high, at a pitch of 19. Their width stays the same.
    const int32_t height = lines > lines_max ? lines_max * size / lines : size;
    const int32_t pitch = height + 1;
    for (int32_t k = 0; k < lines; ++k)
        draw_shadowed(color, breaks.lengths[k], glyphs + breaks.starts[k], x, y + static_cast<float>(k * pitch),
                      static_cast<float>(size), static_cast<float>(height));
}

}  // namespace

// Greedy line breaking. length counts the glyphs of the current line and word those since its last
// space, so length - word is where the last word begins. At most kHudTextBoxLines lines are stored
// and returned; text beyond them is dropped.
int32_t hud_text_box_lines(int32_t count, const uint16_t* glyphs, int32_t limit, HudLineBreaks* breaks) {
    const uint16_t newline = breaks->newline, space = breaks->space;
    constexpr int32_t max_lines = kHudTextBoxLines;
    int32_t lines = 0;
    const auto end_line = [&](int32_t start, int32_t length) {
        if (lines < max_lines) breaks->starts[lines] = start, breaks->lengths[lines] = length;
        ++lines;
    };
    int32_t start = 0, length = 0, word = 0;
    int32_t i = 0;
    while (i < count && lines < max_lines) {
        const uint16_t g = glyphs[i];
        if (is_code(g, newline)) {
            end_line(start, length);
            start = i + 1, length = 0, word = 0, ++i;
        } else if (is_code(g, space)) {
            // The overflow is noticed only at the space after the word. With limit 10, "hello
            // world foo" reaches length 11 with word 5, so the first line gets 6 glyphs and the
            // walk goes back to "world". Since length > word, start moves on each time and the
            // loop ends.
            if (length > limit && length > word) {
                // The last word goes to the next line; the walk starts it again.
                end_line(start, length - word);
                start += length - word;
                i = start, length = 0, word = 0;
            } else if (length >= limit - 1) {
                // Full (or a word that alone passes the line): the break is dropped.
                end_line(start, length);
                start = i + 1, length = 0, word = 0, ++i;
            } else {
                ++length, word = 0, ++i;
            }
        } else {
            ++length, ++word, ++i;
        }
    }
    // The last line has no space or newline after it, so the same split is made here; the second
    // half is kept only if there is a slot left.
    if (lines < max_lines && length > 0) {
        if (length > limit && length > word) {
            end_line(start, length - word);
            if (lines < max_lines) end_line(start + length - word, word);
        } else {
            end_line(start, length);
        }
    }
    return lines < max_lines ? lines : max_lines;
}

// Shrinks the glyph width, never the height, when the text is longer than the space: 16 glyphs in
// 6 characters at size 24 are drawn 12 * 24 / 16 = 18 wide.
void hud_draw_text_fit(float x, float y, int32_t width_chars, float size, const uint8_t* color, int32_t message) {
    uint16_t glyphs[kFitGlyphs];
    const int32_t n = text_get_message(kFitGlyphs, glyphs, message);
    if (n <= 0) return;
    uint16_t replaced = 0, replacement = 0;
    // The swap is made only if both messages are exactly one glyph long; otherwise the text stays
    // as it is.
    if (text_get_message(1, &replaced, kReplacedGlyphMessage) == 1 &&
        text_get_message(1, &replacement, kReplacementGlyphMessage) == 1) {
        for (int32_t i = 0; i < n; ++i)
            if (glyphs[i] == replaced) glyphs[i] = replacement;
    }
    const int32_t full = 2 * width_chars;
    const float width = n > full ? static_cast<float>(full) * size / static_cast<float>(n) : size;
    draw_shadowed(color, n, glyphs, x, y, width, size);
}

// x is the middle of the text. Returns half the drawn width, also when nothing is drawn: 8 glyphs
// at size 24 give 48, and a squeezed text gives half of the full space.
float hud_draw_text_centered_fit(float x, float y, int32_t width_chars, float size, const uint8_t* color,
                                 int32_t message) {
    uint16_t glyphs[kCentredGlyphs];
    const int32_t n = text_get_message(kCentredGlyphs, glyphs, message);
    const int32_t full = 2 * width_chars;
    float width = size, half = static_cast<float>(n) * size / 4;
    if (n > full) {
        width = static_cast<float>(full) * size / static_cast<float>(n);
        half = static_cast<float>(width_chars) * size / 2;
    }
    if (n > 0) draw_shadowed(color, n, glyphs, x - half, y, width, size);
    return half;
}

void hud_draw_text_box(float x, float y, int32_t lines, int32_t width_chars, int32_t size, const uint8_t* color,
                       int32_t message) {
    uint16_t glyphs[kBoxGlyphs];
    const int32_t n = text_get_message(kBoxGlyphs, glyphs, message);
    draw_box(x, y, lines, width_chars, size, color, n, glyphs);
}

void hud_draw_text_box_string(float x, float y, int32_t lines, int32_t width_chars, int32_t size, const uint8_t* color,
                              const char* text) {
    uint16_t glyphs[kBoxGlyphs];
    const int32_t n = text_convert(text, kBoxGlyphs, glyphs, 0);
    draw_box(x, y, lines, width_chars, size, color, n, glyphs);
}

// Joins the two messages in one buffer before breaking lines, so the second runs on from the
// first; it gets the room the first has left.
void hud_draw_text_box2(float x, float y, int32_t lines, int32_t width_chars, int32_t size, const uint8_t* color,
                        int32_t message_a, int32_t message_b) {
    uint16_t glyphs[kBoxGlyphs];
    const int32_t a = text_get_message(kBoxGlyphs, glyphs, message_a);
    const int32_t b = text_get_message(kBoxGlyphs - a, glyphs + a, message_b);
    draw_box(x, y, lines, width_chars, size, color, a + b, glyphs);
}

void hud_draw_text_number(float x, float y, float size, const uint8_t* color, int32_t message_a, int32_t number,
                          int32_t message_b) {
    uint16_t glyphs[kFitGlyphs];
    int32_t n = text_get_message(kFitGlyphs, glyphs, message_a);
    // A first message of a single space counts as none, so the number starts at x itself.
    if (n == 1 && is_code(glyphs[0], text_glyph_space())) n = 0;
    n += text_printf(kFitGlyphs - n, glyphs + n, 0, "%d", number);
    n += text_get_message(kFitGlyphs - n, glyphs + n, message_b);
    if (n > 0) draw_shadowed(color, n, glyphs, x, y, size, size);
}

// Draws the shadow alone and without an offset; the caller lays the text over it.
void hud_draw_text_shadow_color(const uint8_t* color, int32_t count, const uint16_t* glyphs, float x, float y,
                                float size, float flag) {
    uint8_t shadow[4];
    shadow_of(color, shadow);
    text_draw_color_sized(shadow, count, glyphs, x, y, size, size, flag);
}

void hud_draw_text_doubled(int32_t count, const uint16_t* glyphs, float x, float y, float size, float flag,
                           uint8_t alpha) {
    const uint8_t grey[4] = {kOpaque, kOpaque, kOpaque, alpha};
    hud_draw_text_shadow_color(grey, count, glyphs, x, y, size, flag);
    text_draw_color_sized(grey, count, glyphs, x, y, size, size, flag);
}

// Three passes on the same spot: the shadow, then the grey text twice.
void hud_draw_text_tripled(int32_t count, const uint16_t* glyphs, float x, float y, float size, float flag,
                           uint8_t alpha) {
    const uint8_t grey[4] = {kOpaque, kOpaque, kOpaque, alpha};
    hud_draw_text_doubled(count, glyphs, x, y, size, flag, alpha);
    text_draw_color_sized(grey, count, glyphs, x, y, size, size, flag);
}

// The reset comes first, as it would wipe the position and colour.
void hud_notice_list_init(HudNoticeList* list, int32_t x, int32_t y, uint8_t alpha) {
    *list = HudNoticeList{};
    list->x = x, list->y = y;
    list->color[0] = list->color[1] = list->color[2] = kOpaque;
    list->color[3] = alpha;
}

// Returns the glyph count, or 0 for an entry out of range, which changes nothing. A message
// without glyphs hides its entry, as the draw skips length 0.
int32_t hud_notice_list_set(HudNoticeList* list, int32_t entry, int32_t icon, uint16_t message) {
    if (entry < 0 || entry >= kHudNoticeEntries) return 0;
    uint16_t glyphs[kNoticeGlyphs];
    list->messages[entry] = message;
    list->icons[entry] = icon;
    list->lengths[entry] = text_get_message(kNoticeGlyphs, glyphs, message);
    return list->lengths[entry];
}

// Each entry keeps its own row, 32 units apart, so a hidden one leaves a gap.
void hud_notice_list_draw(const HudNoticeList* list) {
    for (int32_t i = 0; i < kHudNoticeEntries; ++i) {
        const int32_t length = list->lengths[i];
        if (length == 0) continue;
        const float x = static_cast<float>(list->x), y = static_cast<float>(list->y + kNoticeHeight * i);
        const int32_t width =
            length > kNoticeWideAfter ? kNoticeWideFrame : kNoticeGlyphFrame * length + kNoticeFrameExtra;
        window_draw(0, x, y, static_cast<float>(width), kNoticeHeight, list->color[3]);
        hud_draw_text_fit(x + kNoticeTextX, y + kNoticeTextY, kNoticeTextChars, kNoticeGlyph, list->color,
                          list->messages[i]);
        icon_draw(list->icons[i], x + kNoticeIconAt, y + kNoticeIconAt, kNoticeIconSize, kNoticeIconSize,
                  list->color[3]);
    }
}

void hud_draw_message_window(const HudMessageWindow* window) {
    window_draw(1, kMessageX, kMessageY, kMessageW, kMessageH, kOpaque);
    const uint8_t grey[4] = {kOpaque, kOpaque, kOpaque, kOpaque};
    // The text starts 5 units inside the frame: 20 characters of 24 take 480 of its 490, and 3
    // lines at a pitch of 25 take 75 of its 85.
    hud_draw_text_box(kMessageTextX, kMessageTextY, kMessageLines, kMessageChars, kMessageGlyph, grey,
                      window->message);
}
