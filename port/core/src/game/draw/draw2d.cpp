// The 2-D drawing kit of the game's screens. Main thread only.
#include "port/core/src/game/draw/draw2d.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "platform/audio/sdk_stubs.h"
#include "platform/base/byte_order.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

// Every texture lookup below goes through system_texture with these coordinates: kind, then sub,
// then an index within the sub. Under kSubIcons a window's texture index is simply its style
// number, while the small font and the icon sheet have fixed indices.
constexpr int32_t kSystemKind = 0;
constexpr int32_t kSubIcons = 0;
constexpr int32_t kSubLocEffects = 1;
constexpr int32_t kIconSheet = 7;
constexpr int32_t kSmallFontTexture = 6;
constexpr int32_t kCursorTexture = 4;
// draw_part skips a part whose width or height is at or below this, so a window with no middle
// left draws only its borders.
constexpr float kEmptySize = 1e-6f;
// This is both the count a cursor box starts with and the denominator of lerp_truncated and of the
// trail's fade. The two uses have to agree, or a box would not begin at its start rectangle.
constexpr int32_t kCursorStartSteps = 5;
constexpr int32_t kCursorLineWidth = 48;
constexpr int32_t kCursorTexOffset = 5;
// The array position is the palette entry for windows. For the small font below, the three values
// belong to entries 0, 14 and 15 instead.
constexpr uint16_t kWindowPaletteDefaults[4] = {0x386C, 0xDAFA, 0xFFFF, 0x0000};
constexpr uint16_t kSmallFontPaletteDefaults[3] = {0x0000, 0x800C, 0xFFFF};
constexpr uint8_t kPaletteChanged = 2;

// Sizes in texels of the three columns and three rows a window texture is cut into. The outer
// slices are drawn at this size and only the middle ones stretch.
struct WindowCut {
    float left, middle, right, top, centre, bottom;
};
// Indexed by style. Style 0 uses 32 + 8 + 8 = 48 texels across and 16 + 8 + 16 = 40 down; the
// other two use 24 by 24.
constexpr WindowCut kWindowCuts[kWindowStyles] = {
    {32, 8, 8, 16, 8, 16}, {8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8}};

// Position and size in texels on the icon sheet. The size doubles as the icon's default size on
// screen. A right or bottom edge may reach 256, as in 224 + 32, which no longer fits a byte, so
// the sums are made in float.
struct IconRect {
    uint8_t u, v, w, h;
};
// The icon number is the position in this table, so an entry can't be inserted or removed without
// renumbering those after it. Some rectangles occur twice: 52 to 56 repeat 18 to 22, and 66
// repeats 23. Menu rows keep only six bits of icon number and so reach entries 0 to 63.
constexpr IconRect kIconRects[kIcons] = {
    {0, 0, 32, 32},     {32, 0, 32, 32},    {64, 0, 32, 32},    {96, 0, 32, 32},    {128, 0, 32, 32},
    {160, 0, 32, 32},   {192, 0, 32, 32},   {0, 32, 32, 32},    {32, 32, 32, 32},   {64, 32, 32, 32},
    {96, 44, 44, 20},   {0, 64, 32, 32},    {32, 64, 32, 32},   {64, 64, 32, 32},   {96, 64, 32, 32},
    {128, 64, 32, 32},  {160, 64, 32, 32},  {192, 64, 32, 32},  {0, 152, 24, 24},   {24, 152, 24, 24},
    {48, 152, 24, 24},  {72, 152, 24, 24},  {96, 152, 24, 24},  {120, 152, 24, 24}, {144, 48, 16, 16},
    {176, 224, 32, 32}, {144, 32, 16, 16},  {160, 32, 16, 16},  {0, 224, 32, 32},   {32, 224, 32, 32},
    {64, 224, 32, 32},  {96, 224, 48, 32},  {192, 32, 16, 16},  {192, 48, 16, 16},  {208, 32, 16, 16},
    {208, 48, 16, 16},  {80, 96, 20, 20},   {100, 96, 20, 20},  {224, 32, 20, 20},  {224, 72, 20, 20},
    {60, 96, 20, 20},   {40, 96, 20, 20},   {20, 96, 20, 20},   {0, 96, 20, 20},    {80, 116, 20, 20},
    {100, 116, 20, 20}, {224, 52, 20, 20},  {224, 92, 20, 20},  {60, 116, 20, 20},  {40, 116, 20, 20},
    {20, 116, 20, 20},  {0, 116, 20, 20},   {0, 152, 24, 24},   {24, 152, 24, 24},  {48, 152, 24, 24},
    {72, 152, 24, 24},  {96, 152, 24, 24},  {224, 168, 24, 24}, {144, 128, 24, 24}, {144, 224, 24, 24},
    {224, 112, 32, 32}, {168, 128, 24, 24}, {224, 144, 24, 24}, {128, 96, 48, 24},  {176, 96, 48, 24},
    {144, 152, 24, 24}, {120, 152, 24, 24}, {168, 152, 24, 24}, {192, 160, 32, 32}, {192, 128, 32, 32},
    {192, 192, 32, 32}, {0, 176, 48, 40},   {48, 176, 144, 48}, {224, 0, 32, 32},   {0, 136, 16, 16},
    {16, 136, 16, 16},  {32, 136, 16, 16},
};

// A textured two-vertex line strip.
struct LineTex {
    GfxPrim head;
    // Four bytes in the order red, green, blue, alpha, filled with memcpy; the integer type is
    // only storage, so don't assign a packed colour to it directly.
    uint32_t colour;
    struct End {
        float s, t, x, y, z;
    } ends[2];
    GfxPrimTex tex;
};
// The struct is handed by pointer to the same prim calls as the library's own primitives, so its
// layout has to stay fixed; padding or an added field stops the build here.
static_assert(sizeof(LineTex) == 0x48);

// Slots shared by moving boxes and the trails they leave. A slot is free exactly when its steps
// are 0, and a used one counts down from 5.
CursorBox g_boxes[kCursorBoxes];
int32_t g_cursor_frame = 0;

// Returns null for a texture without an image as well, so callers may read image->width and
// image->height after one null check. It promises nothing about a palette; palette_words tests
// that.
const GfxTexture* system_texture(int32_t sub, int32_t index) {
    const GfxTexture* t = draw_asset_image(kSystemKind, sub, index);
    return (t != nullptr && t->image != nullptr) ? t : nullptr;
}

void grey(uint8_t alpha, uint8_t out[4]) {
    out[0] = out[1] = out[2] = 0x80;
    out[3] = alpha;
}

// Builds everything but the corners and texture coordinates, which draw_part fills in. One
// primitive can therefore serve all nine parts of a window or all glyphs of a line. The colour
// must point to four bytes.
GfxRectTex textured_rect(const GfxTexture* texture, int32_t blend_mode, const uint8_t* colour) {
    GfxRectTex r{};
    r.head.tag = kRectTexTag;
    r.head.program = kRectTexProgram;
    std::memcpy(&r.colour, colour, 4);
    r.z0 = r.z1 = kScreenPlaneDepth;
    prim_set_tex_keep_mode(&r, texture, 0);
    prim_set_blend(&r, blend_mode);
    prim_set_matrix(&r, 2);
    return r;
}

void draw_part(GfxRectTex& r, float x, float y, float w, float h, float u, float v, float tw, float th, float tex_w,
               float tex_h) {
    if (w <= kEmptySize || h <= kEmptySize) return;
    // Callers use a 640 by 480 screen with the origin at the top left, while the primitive is
    // centred: (0, 0) becomes (-320, -240) and (640, 480) becomes (320, 240).
    r.x0 = x - 320, r.y0 = y - 240, r.x1 = x + w - 320, r.y1 = y + h - 240;
    // Texture coordinates go from texels to fractions of the whole texture, so the sizes passed in
    // must be those of the texture bound to r.
    r.s0 = u / tex_w, r.t0 = v / tex_h, r.s1 = (u + tw) / tex_w, r.t1 = (v + th) / tex_h;
    prim_draw(&r);
}

// A textured quad centred at (cx, cy) in screen units, turned by angle radians.
void draw_turned(const GfxTexture* texture, int32_t blend_mode, const uint8_t* colour, float cx, float cy, float w,
                 float h, float angle, float u, float v, float tw, float th) {
    GfxQuadTex q{};
    q.head.tag = kQuadTexTag;
    q.head.program = kQuadTexProgram;
    std::memcpy(&q.colour, colour, 4);
    // Corners run top left, top right, bottom right, bottom left, relative to the centre so that
    // the rotation turns about it. The texture coordinates below follow the same order and must be
    // changed together with these.
    const float xs[4] = {-w / 2, w / 2, w / 2, -w / 2}, ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
    const float ss[4] = {u, u + tw, u + tw, u}, ts[4] = {v, v, v + th, v + th};
    // An angle of practically zero skips the trigonometry, which leaves upright icons with exact
    // corner positions.
    const bool turn = std::fabs(angle) >= 1e-6f;
    const float c = turn ? std::cos(angle) : 1.0f, s = turn ? std::sin(angle) : 0.0f;
    const float tex_w = texture->image->width, tex_h = texture->image->height;
    for (int i = 0; i < 4; ++i) {
        // With y pointing down, a positive angle turns clockwise: at a quarter turn the point
        // above the centre, (0, -h/2), lands at (h/2, 0), to its right.
        const float x = turn ? xs[i] * c - ys[i] * s : xs[i];
        const float y = turn ? xs[i] * s + ys[i] * c : ys[i];
        q.corners[i] = GfxQuadTex::Corner{ss[i] / tex_w, ts[i] / tex_h, cx - 320 + x, cy - 240 + y, kScreenPlaneDepth};
    }
    prim_set_tex_keep_mode(&q, texture, 0);
    prim_set_blend(&q, blend_mode);
    prim_set_matrix(&q, 2);
    prim_draw(&q);
}

// The const is cast away because palettes are edited in place inside the loaded asset, so a change
// shows in everything drawn with that texture. Null means there is no palette to edit.
uint8_t* palette_words(const GfxTexture* texture) {
    if (texture == nullptr || texture->clut == nullptr || texture->clut->data == nullptr) return nullptr;
    return const_cast<uint8_t*>(texture->clut->data);
}

// A negative value selects the fallback; otherwise the low 16 bits are stored. The words stay
// big-endian whatever the host, and entry 14 occupies bytes 28 and 29. The caller has checked that
// the index is within the palette.
void set_palette_entry(uint8_t* words, int32_t index, int32_t value, uint16_t fallback) {
    platform::store_be16(words + 2 * index, static_cast<uint16_t>(value < 0 ? fallback : value));
}

// start x s/5 + target x (1 - s/5), over a common denominator so that whole
// fifths stay whole after the truncation.
int16_t lerp_truncated(int16_t start, int16_t target, int32_t steps) {
    // From 100 to 200 with 4 steps left: (100 * 4 + 200 * 1) / 5 = 120. Five steps give the start
    // and none the target. The cast drops the fraction towards zero, so 0 to 3 with 4 steps left
    // gives 0.6 and then 0.
    const float value = static_cast<float>(start * steps + target * (kCursorStartSteps - steps)) / kCursorStartSteps;
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

// Unpacks a colour with red in the top byte and alpha in the lowest. Shifts rather than a memcpy
// keep the order independent of the host. cursor_box_draw relies on the same layout when it
// rescales the low byte.
void colour_bytes(uint32_t colour, uint8_t out[4]) {
    out[0] = static_cast<uint8_t>(colour >> 24);
    out[1] = static_cast<uint8_t>(colour >> 16);
    out[2] = static_cast<uint8_t>(colour >> 8);
    out[3] = static_cast<uint8_t>(colour);
}

}  // namespace

// --- windows ---------------------------------------------------------------------------

void window_draw_ex(int32_t style, int32_t blend_mode, const uint8_t* colour, float x, float y, float width,
                    float height) {
    // An unknown style, a null colour or a texture that isn't loaded draws nothing, without
    // telling the caller.
    if (style < 0 || style >= kWindowStyles || colour == nullptr) return;
    const GfxTexture* texture = system_texture(kSubIcons, style);
    if (texture == nullptr) return;
    const WindowCut& cut = kWindowCuts[style];
    GfxRectTex r = textured_rect(texture, blend_mode, colour);
    const float tex_w = texture->image->width, tex_h = texture->image->height;
    // The middle slice takes what the borders leave, never less than zero. A style 0 window asked
    // for at width 20 gives 20 - 32 - 8 = -20, hence 0, and comes out 40 wide. Borders are not
    // shrunk, so 40 by 32 is the smallest style 0 window.
    const float widths[3] = {cut.left, std::fmax(0.0f, width - cut.left - 8), cut.right};
    const float heights[3] = {cut.top, std::fmax(0.0f, height - cut.top - cut.bottom), cut.bottom};
    const float us[3] = {0, cut.left, cut.left + cut.middle}, tws[3] = {cut.left, cut.middle, cut.right};
    const float vs[3] = {0, cut.top, cut.top + cut.centre}, ths[3] = {cut.top, cut.centre, cut.bottom};
    float py = y;
    for (int row = 0; row < 3; ++row) {
        float px = x;
        for (int col = 0; col < 3; ++col) {
            draw_part(r, px, py, widths[col], heights[row], us[col], vs[row], tws[col], ths[row], tex_w, tex_h);
            // The position advances by the slice's width even when draw_part skipped it, which
            // keeps the right border in place next to a zero middle.
            px += widths[col];
        }
        py += heights[row];
    }
}

void window_draw(int32_t style, float x, float y, float width, float height, uint8_t alpha) {
    uint8_t colour[4];
    grey(alpha, colour);
    window_draw_ex(style, 0, colour, x, y, width, height);
}

void window_draw_color(int32_t style, const uint8_t* colour, float x, float y, float width, float height) {
    window_draw_ex(style, 0, colour, x, y, width, height);
}

namespace {
// Draws already sent (or recorded for the frames between ticks) read the palette
// when they run: they are finished before it changes.
void palette_draw_done() {
    if (port_services().framegen_draw_done != nullptr) port_services().framegen_draw_done();
}
// The palette's words and its record, as the console's GPU would need them.
void flush_palette(const GfxTexture* texture) {
    // Each entry is a 16-bit word, hence two bytes apiece. The texture must have a palette, since
    // nothing is tested here; both callers have already returned if palette_words gave null.
    cache_flush_range(palette_words(texture), texture->clut->entries * 2u);
    cache_flush_range(texture->clut, sizeof *texture->clut);
}
}  // namespace

// Rewrites entries 0 to 3 of a window style's palette and returns 1, or 0 if the style or its
// palette is unusable. Entry 3 comes first among the arguments. A value of -1 restores that
// entry's default; it does not keep the present colour.
int window_set_palette(int32_t style, int32_t entry3, int32_t entry0, int32_t entry1, int32_t entry2) {
    if (style < 0 || style >= kWindowStyles) return 0;
    // This has to come before the first word is written, or pending draws of this window would
    // pick up the new colours.
    palette_draw_done();
    const GfxTexture* texture = system_texture(kSubIcons, style);
    uint8_t* words = palette_words(texture);
    // Four entries are written below, so a shorter palette is refused before any of them is
    // touched.
    if (words == nullptr || texture->clut->entries < 4) return 0;
    set_palette_entry(words, 3, entry3, kWindowPaletteDefaults[3]);
    set_palette_entry(words, 0, entry0, kWindowPaletteDefaults[0]);
    set_palette_entry(words, 1, entry1, kWindowPaletteDefaults[1]);
    set_palette_entry(words, 2, entry2, kWindowPaletteDefaults[2]);
    // Cached textures may have been made with the old palette, so the cache is dropped once the
    // new words are in place.
    gx_tex_cache_invalidate();
    // The mark is stored in the palette record itself, and window_get_palette hands it back as its
    // result.
    const_cast<TplClut*>(texture->clut)->unpacked = kPaletteChanged;
    flush_palette(texture);
    return 1;
}

// Passing -1 throughout selects the defaults. Results are ignored, so a texture that isn't loaded
// is simply passed over. One call is enough for the small font because both of its styles share a
// texture.
void palettes_reset() {
    for (int32_t style = 0; style < kWindowStyles; ++style) window_set_palette(style, -1, -1, -1, -1);
    font_small_set_palette(0, -1, -1, -1);
}

// Reads the colours back and returns the palette's unpacked field, which is 2 after
// window_set_palette, or -1 on failure with the outputs untouched. Either pointer may be null;
// entries012 needs room for three values.
int32_t window_get_palette(int32_t style, uint16_t* entry3, uint16_t* entries012) {
    if (style < 0 || style >= kWindowStyles) return -1;
    const GfxTexture* texture = system_texture(kSubIcons, style);
    const uint8_t* words = palette_words(texture);
    if (words == nullptr || texture->clut->entries < 4) return -1;
    if (entry3 != nullptr) *entry3 = platform::load_be16(words + 6);
    if (entries012 != nullptr) {
        for (int i = 0; i < 3; ++i) entries012[i] = platform::load_be16(words + 2 * i);
    }
    return texture->clut->unpacked;
}

// Succeeds only if all four indices resolve to a texture with an image. Of these, 3, 4 and 10 are
// the hands and ring drawn by loading_mark_draw_color.
int window_textures_ready() {
    for (int32_t index : {3, 4, 5, 10}) {
        if (system_texture(kSubIcons, index) == nullptr) return 0;
    }
    return 1;
}

// --- icons -----------------------------------------------------------------------------

void icon_draw_rotated(int32_t icon, int32_t blend_mode, const uint8_t* colour, float x, float y, float width,
                       float height, float angle) {
    // Unlike a window, whose x and y are its top left corner, an icon is placed by its centre.
    if (icon < 0 || icon >= kIcons || colour == nullptr) return;
    const GfxTexture* sheet = system_texture(kSubIcons, kIconSheet);
    if (sheet == nullptr) return;
    const IconRect& rect = kIconRects[icon];
    // A negative size means the icon's own size on the sheet: icon 10 becomes 44 by 20. Width and
    // height are replaced separately, and any other size scales the whole icon rather than
    // cropping it.
    if (width < 0) width = rect.w;
    if (height < 0) height = rect.h;
    draw_turned(sheet, blend_mode, colour, x, y, width, height, angle, rect.u, rect.v, rect.w, rect.h);
}

void icon_draw_ex(int32_t icon, int32_t blend_mode, const uint8_t* colour, float x, float y, float width,
                  float height) {
    icon_draw_rotated(icon, blend_mode, colour, x, y, width, height, 0.0f);
}

void icon_draw(int32_t icon, float x, float y, float width, float height, uint8_t alpha) {
    uint8_t colour[4];
    grey(alpha, colour);
    icon_draw_rotated(icon, 0, colour, x, y, width, height, 0.0f);
}

void icon_draw_color(int32_t icon, const uint8_t* colour, float x, float y, float width, float height) {
    icon_draw_rotated(icon, 0, colour, x, y, width, height, 0.0f);
}

// --- the small font --------------------------------------------------------------------

// The sheet's cells before the letters (0..179) hold the kana, hiragana and then
// katakana in syllable order, followed by the small, voiced and half-voiced kana and
// a few punctuation marks. That order is all that is known of them: not which
// syllables each run holds, so not the cell of any one kana code. A kana pair is
// therefore skipped like any pair the sheet lacks; the labels that use this font are
// letters, digits and signs, whose cells are known.
int32_t font_small_convert(int32_t style, int32_t max, uint8_t* out, const char* text) {
    // Turns text of single bytes and Shift-JIS pairs into cell numbers of the sheet. It writes at
    // most max codes, adds no terminator and returns how many it wrote; the caller must keep that
    // count. Null pointers give 0.
    if (out == nullptr || text == nullptr) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const size_t length = std::strlen(text);
    // The sheet has two sets of digit cells, and this is the only place the style chooses between
    // them: '7' becomes 217 or 227. Drawing sees just the finished codes.
    const int digit_base = style == kSmallFontSecondDigits ? 220 : 210;
    int32_t count = 0;
    for (size_t i = 0; i < length && count < max;) {
        const uint8_t b = bytes[i];
        // These are the lead byte ranges of Shift-JIS. If no valid trail byte follows, the lead
        // falls through to the single-byte table, matches nothing there, and is dropped by itself,
        // so the next byte is still read.
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < length) {
            const uint8_t t = bytes[i + 1];
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) {
                const uint16_t pair = static_cast<uint16_t>((b << 8) | t);
                int code = -1;
                // Full-width capitals and digits land on the same cells as their ASCII forms:
                // 0x8262, the third letter, gives 180 + 2 = 182, as 'C' and 'c' do. The four signs
                // after them likewise share cells with '.', '?', '!' and '-'.
                if (pair >= 0x8260 && pair <= 0x8279) code = 180 + (pair - 0x8260);
                else if (pair >= 0x824F && pair <= 0x8258) code = digit_base + (pair - 0x824F);
                else if (pair == 0x8144) code = 206;
                else if (pair == 0x8148) code = 207;
                else if (pair == 0x8149) code = 208;
                else if (pair == 0x817C) code = 209;
                // An unmapped pair leaves no gap: the following glyph moves up, so the count can
                // be lower than the number of characters.
                if (code >= 0) out[count++] = static_cast<uint8_t>(code);
                i += 2;
                continue;
            }
        }
        int code = -1;
        // Lower-case letters use the capitals' cells. Even a space takes up a code, 179, and so
        // keeps its width; an unlisted character vanishes.
        if (b == ' ') code = 179;
        else if (b == '!') code = 208;
        else if (b == '-') code = 209;
        else if (b == '.') code = 206;
        else if (b == '/') code = 171;
        else if (b == '?') code = 207;
        else if (b >= '0' && b <= '9') code = digit_base + (b - '0');
        else if (b >= 'A' && b <= 'Z') code = 180 + (b - 'A');
        else if (b >= 'a' && b <= 'z') code = 180 + (b - 'a');
        if (code >= 0) out[count++] = static_cast<uint8_t>(code);
        ++i;
    }
    return count;
}

// Formatting happens in a fixed buffer, so longer text is cut at kTextBufferChars - 1 bytes before
// it is converted. The codes in out are not terminated; use the returned count.
int32_t font_small_encode(int32_t style, int32_t max, uint8_t* out, const char* format, ...) {
    char buffer[kTextBufferChars];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return font_small_convert(style, max, out, buffer);
}

int font_small_draw_codes(int32_t style, int32_t blend_mode, const uint8_t* colour, int32_t count,
                          const uint8_t* codes, float x, float y, float glyph_width, float line_height,
                          float spacing) {
    // The style is only checked for validity here; it does not alter the drawing. An empty string
    // counts as failure and returns 0, as null pointers do.
    if ((style != 0 && style != kSmallFontSecondDigits) || count <= 0 || colour == nullptr || codes == nullptr) {
        return 0;
    }
    const GfxTexture* texture = system_texture(kSubIcons, kSmallFontTexture);
    if (texture == nullptr) return 0;
    // Negative sizes mean the cell's own 24 by 24.
    const float w = glyph_width < 0 ? 24.0f : glyph_width, h = line_height < 0 ? 24.0f : line_height;
    GfxRectTex r = textured_rect(texture, blend_mode, colour);
    const float tex_w = texture->image->width, tex_h = texture->image->height;
    // Goes from the last glyph to the first, so where glyphs overlap the earlier one is drawn
    // later. Each position is computed from its index, which makes the order free to choose.
    for (int32_t k = count - 1; k >= 0; --k) {
        const uint8_t m = codes[k];
        // Cells are 24 texels square, ten to a row: code 182 sits in column 2 of row 18, at (48,
        // 432). Spacing is subtracted from the advance, so a positive value tightens the line:
        // width 24 and spacing 4 put glyph 3 at x + 60.
        draw_part(r, x + static_cast<float>(k) * (w - spacing), y, w, h, 24.0f * (m % 10), 24.0f * (m / 10), 24, 24,
                  tex_w, tex_h);
    }
    return 1;
}

int font_small_draw_codes_alpha(int32_t style, uint8_t alpha, int32_t count, const uint8_t* codes, float x, float y,
                                float glyph_width, float line_height, float spacing) {
    uint8_t colour[4];
    grey(alpha, colour);
    return font_small_draw_codes(style, 0, colour, count, codes, x, y, glyph_width, line_height, spacing);
}

int font_small_draw_codes_color(int32_t style, const uint8_t* colour, int32_t count, const uint8_t* codes, float x,
                                float y, float glyph_width, float line_height, float spacing) {
    return font_small_draw_codes(style, 0, colour, count, codes, x, y, glyph_width, line_height, spacing);
}

int font_small_printf(int32_t style, uint8_t alpha, const char* format, float x, float y, float glyph_width,
                      float line_height, float spacing, ...) {
    char buffer[kTextBufferChars];
    va_list args;
    va_start(args, spacing);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Conversion yields at most one code per byte of text, so a buffer of the same length always
    // suffices.
    uint8_t codes[kTextBufferChars];
    const int32_t count = font_small_convert(style, kTextBufferChars, codes, buffer);
    return font_small_draw_codes_alpha(style, alpha, count, codes, x, y, glyph_width, line_height, spacing);
}

int font_small_printf_color(int32_t style, const uint8_t* colour, const char* format, float x, float y,
                            float glyph_width, float line_height, float spacing, ...) {
    char buffer[kTextBufferChars];
    va_list args;
    va_start(args, spacing);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    uint8_t codes[kTextBufferChars];
    const int32_t count = font_small_convert(style, kTextBufferChars, codes, buffer);
    return font_small_draw_codes_color(style, colour, count, codes, x, y, glyph_width, line_height, spacing);
}

// Sets entries 0, 14 and 15 and leaves the thirteen between them alone. Negative values restore
// defaults, as for windows. Both styles reach the same texture, so setting either recolours text
// of both.
int font_small_set_palette(int32_t style, int32_t entry0, int32_t entry14, int32_t entry15) {
    if (style != 0 && style != kSmallFontSecondDigits) return 0;
    // The same order as in window_set_palette applies: finish the draws, write the words, drop the
    // texture cache, then mark and flush.
    palette_draw_done();
    const GfxTexture* texture = system_texture(kSubIcons, kSmallFontTexture);
    uint8_t* words = palette_words(texture);
    if (words == nullptr || texture->clut->entries < 16) return 0;
    set_palette_entry(words, 0, entry0, kSmallFontPaletteDefaults[0]);
    set_palette_entry(words, 14, entry14, kSmallFontPaletteDefaults[1]);
    set_palette_entry(words, 15, entry15, kSmallFontPaletteDefaults[2]);
    gx_tex_cache_invalidate();
    const_cast<TplClut*>(texture->clut)->unpacked = kPaletteChanged;
    flush_palette(texture);
    return 1;
}

// The counterpart of font_small_set_palette: returns the palette's unpacked field, or -1 with the
// outputs untouched. Each output pointer may be null.
int32_t font_small_get_palette(int32_t style, uint16_t* entry0, uint16_t* entry14, uint16_t* entry15) {
    if (style != 0 && style != kSmallFontSecondDigits) return -1;
    const GfxTexture* texture = system_texture(kSubIcons, kSmallFontTexture);
    const uint8_t* words = palette_words(texture);
    if (words == nullptr || texture->clut->entries < 16) return -1;
    if (entry0 != nullptr) *entry0 = platform::load_be16(words);
    // Entries are two bytes wide, so entry 14 starts at byte 28 and entry 15 at byte 30.
    if (entry14 != nullptr) *entry14 = platform::load_be16(words + 28);
    if (entry15 != nullptr) *entry15 = platform::load_be16(words + 30);
    return texture->clut->unpacked;
}

// --- the loading mark ------------------------------------------------------------------

void loading_mark_draw_color(uint32_t counter, float x, float y, const uint8_t* colour) {
    const GfxTexture* ring = system_texture(kSubIcons, 10);
    const GfxTexture* slow = system_texture(kSubIcons, 4);
    const GfxTexture* fast = system_texture(kSubIcons, 3);
    // The mark appears whole or not at all: texture 11 must be loaded too, although only the other
    // three are drawn.
    if (ring == nullptr || slow == nullptr || fast == nullptr || system_texture(kSubIcons, 11) == nullptr ||
        colour == nullptr) {
        return;
    }
    const float rw = ring->image->width, rh = ring->image->height;
    GfxRectTex r = textured_rect(ring, 0, colour);
    draw_part(r, x - rw / 2, y - rh / 2, rw, rh, 0, 0, rw, rh, rw, rh);
    // Both hands turn about the point at texel (64, 54) of the ring, not about the ring's centre.
    // A ring image with other proportions would need this changed.
    const float pivot_x = x - rw / 2 + 64, pivot_y = y - rh / 2 + 54;
    struct Hand {
        const GfxTexture* texture;
        // Counts of the counter per full turn. At 43200 against 3600, the fast hand goes round
        // twelve times for each turn of the slow one.
        uint32_t period;
    } hands[2] = {{slow, 43200}, {fast, 3600}};
    for (const Hand& hand : hands) {
        // The remainder is taken before multiplying so that the product fits 32 bits: at most
        // 43199 * 65536, about 2.83 billion. For the fast hand, counter 900 gives 65536 - 16384 =
        // 49152 units, or 270 degrees; negated below, that shows as a quarter turn clockwise.
        const uint32_t units = 65536u - (counter % hand.period) * 65536u / hand.period;
        const float angle = static_cast<float>(units) * (6.2831855f / 65536.0f);
        const float w = hand.texture->image->width, h = hand.texture->image->height;
        // Clockwise on the y-down screen: the angle decreases as the counter runs.
        draw_turned(hand.texture, 0, colour, pivot_x, pivot_y, w, h, -angle, 0, 0, w, h);
    }
}

void loading_mark_draw(uint32_t counter, float x, float y, uint8_t alpha) {
    uint8_t colour[4];
    grey(alpha, colour);
    loading_mark_draw_color(counter, x, y, colour);
}

// --- the text menu list ----------------------------------------------------------------

int32_t menu_list_set_text(MenuList* list, int32_t column, uint32_t row_and_count, const void* text, int32_t icon,
                           int32_t highlighted, uint8_t alpha) {
    // The low byte is the row and the bits above it a glyph count: 0x0C02 means row 2 with 12
    // glyphs. The result is row * 16, here 32, except that a row above 7 comes back unchanged and
    // nothing is stored.
    const int32_t row = static_cast<int32_t>(row_and_count & 0xFF);
    if (row > 7) return row;
    if (list == nullptr || column < 0 || column >= kMenuColumns) return row * 16;
    MenuItem& item = list->items[column][row];
    const uint32_t glyphs = row_and_count >> 8;
    // Only the pointer is kept, so the text has to stay valid until the last menu_list_draw that
    // shows this row.
    item.text = text;
    // The top bits say what text points to: 0x4000 is an array of ready 16-bit codes with its
    // length in the low 13 bits, and 0x8000 is a C string converted at draw time. Twelve glyphs
    // give 0x400C.
    item.source = glyphs != 0 ? static_cast<uint16_t>(0x4000 | (glyphs & 0x1FFF)) : 0x8000;
    item.alpha = alpha;
    // Bit 0x80 makes the row visible, 0x40 highlights it, and the low six bits hold the icon.
    item.flags = static_cast<uint8_t>(0x80 | (highlighted ? 0x40 : 0) | (icon & 0x3F));
    return row * 16;
}

int32_t menu_list_set_text_id(MenuList* list, int32_t column, int32_t row, int32_t id, int32_t icon,
                              int32_t highlighted, uint8_t alpha) {
    if (row < 0 || row > 7) return row;
    if (list == nullptr || column < 0 || column >= kMenuColumns) return row * 16;
    MenuItem& item = list->items[column][row];
    item.text = nullptr;
    // With both top bits clear, the low 13 bits are a message id that decode_item looks up on each
    // draw. Id 0 gives a visible row without text.
    item.source = static_cast<uint16_t>(id & 0x1FFF);
    item.alpha = alpha;
    item.flags = static_cast<uint8_t>(0x80 | (highlighted ? 0x40 : 0) | (icon & 0x3F));
    return row * 16;
}

void menu_list_hide_all(MenuList* list) {
    if (list == nullptr) return;
    for (auto& column : list->items) {
        // Only the visible bit goes; text, icon and highlight remain stored, but both setters
        // overwrite the whole item when a row is used again.
        for (MenuItem& item : column) item.flags &= 0x7F;
    }
}

namespace {

// Fetches a row's codes from whichever source its top bits name and returns their count, 0 for a
// hidden row. The buffer must hold kMessageCodesMax codes; a longer ready-made array is cut to
// that.
int32_t decode_item(const MenuItem& item, uint16_t* codes) {
    if (!(item.flags & 0x80)) return 0;
    if (item.source & 0x4000) {
        if (item.text == nullptr) return 0;
        int32_t count = item.source & 0x1FFF;
        if (count > kMessageCodesMax) count = kMessageCodesMax;
        std::memcpy(codes, item.text, sizeof(uint16_t) * static_cast<size_t>(count));
        return count;
    }
    if (item.source & 0x8000) return text_convert(static_cast<const char*>(item.text), kMessageCodesMax, codes, 0);
    if ((item.source & 0x1FFF) != 0) return text_get_message(kMessageCodesMax, codes, item.source & 0x1FFF);
    return 0;
}

// Up to 16 glyphs keep the default width, requested by -1. Beyond that the width shrinks so that
// count times width stays 384: 24 glyphs get 16 each. item_width stops growing at the same count,
// so the two limits belong together.
float squeezed_glyph_width(int32_t count) { return count > 16 ? 384.0f / static_cast<float>(count) : -1.0f; }
float item_width(int32_t count) { return count > 16 ? 192.0f : 12.0f * static_cast<float>(count); }

}  // namespace

// Draws two columns over each other at the same position, with rows that are equal in both drawn
// once. Passing the same column twice therefore shows it as a single list.
void menu_list_draw(const MenuList* list, float x, float y, int32_t column_a, int32_t column_b) {
    if (list == nullptr || column_a < 0 || column_a >= kMenuColumns || column_b < 0 || column_b >= kMenuColumns) return;
    const int32_t columns[2] = {column_a, column_b};
    // Static storage keeps these buffers off the stack. They hold leftovers from earlier calls, so
    // only the first counts[c][r] codes of a row mean anything.
    static uint16_t codes[2][kMenuRows][kMessageCodesMax];
    int32_t counts[2][kMenuRows] = {};
    float shift[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        int32_t longest = 0;
        for (int r = 0; r < kMenuRows; ++r) {
            counts[c][r] = decode_item(list->items[columns[c]][r], codes[c][r]);
            if (counts[c][r] > longest) longest = counts[c][r];
        }
        // A column whose longest row exceeds ten glyphs moves left by 12 units per extra glyph: 14
        // glyphs move it by 48. All rows are decoded before drawing because the shift applies to
        // the whole column.
        if (longest > 10) shift[c] = static_cast<float>(longest - 10) * 12.0f;
    }
    uint8_t black[4] = {0, 0, 0, 0};
    for (int r = 0; r < kMenuRows; ++r) {
        const MenuItem& a = list->items[columns[0]][r];
        const MenuItem& b = list->items[columns[1]][r];
        // The counts are compared first so that the memcmp length holds for both rows. Icon and
        // alpha take no part: when the rows match, those of column_a are used.
        const bool same = counts[0][r] == counts[1][r] && (a.flags & 0x40) == (b.flags & 0x40) &&
                          std::memcmp(codes[0][r], codes[1][r], sizeof(uint16_t) * counts[0][r]) == 0 &&
                          shift[0] == shift[1];
        for (int c = 0; c < (same ? 1 : 2); ++c) {
            const MenuItem& item = list->items[columns[c]][r];
            if (!(item.flags & 0x80)) continue;
            const float bx = x - shift[c], by = y + 32.0f * static_cast<float>(r);
            const int32_t count = counts[c][r];
            // The mouse clicks a row by its icon's button.
            if (const auto add_row = port_services().mouse_hit_add_row)
                add_row(0, c, r, static_cast<int32_t>(bx), static_cast<int32_t>(by),
                        static_cast<int32_t>(item_width(count)) + 56, item.flags & 0x3F, (item.flags & 0x40) ? 1 : 0,
                        item.alpha);
            // Height 0 leaves just the top and bottom borders of style 0, 16 + 16 = 32, which is
            // exactly the distance between rows. The extra 56 covers the 40 units before the text
            // and 16 after it.
            window_draw(0, bx, by, item_width(count) + 56, 0, item.alpha);
            icon_draw(item.flags & 0x3F, bx + 16, by + 16, -1, -1, item.alpha);
            black[3] = item.alpha;
            const float glyph_width = squeezed_glyph_width(count);
            // A black copy two units right and down goes first as a shadow; the coloured text then
            // covers it.
            text_draw_codes(0, black, count, codes[c][r], bx + 42, by + 6, glyph_width, -1, 0);
            uint8_t face[4];
            const uint8_t level = (item.flags & 0x40) ? 0x80 : 0x20;
            face[0] = face[1] = face[2] = level;
            face[3] = item.alpha;
            text_draw_codes(0, face, count, codes[c][r], bx + 40, by + 4, glyph_width, -1, 0);
        }
    }
}

// --- cursor boxes ----------------------------------------------------------------------

const CursorBox* cursor_box_slots() { return g_boxes; }

// Empties every slot at once, trails included, so cursor_box_is_moving reports 0 afterwards. The
// dash animation restarts as well.
void cursor_box_clear_all() {
    for (CursorBox& box : g_boxes) box = CursorBox{};
    g_cursor_frame = 0;
}

// Advances only the dash pattern, through 0 to 3 and round again. The boxes themselves move in
// cursor_box_draw.
void cursor_box_tick() { g_cursor_frame = (g_cursor_frame + 1) & 3; }

void cursor_box_draw_rect(const int16_t rect[4], uint32_t colour) {
    // A box of alpha 0 (the other player's hidden Info screen, a trail faded out) is
    // not to be seen, and its dashed texture would show anyway: no lines. The boxes
    // still move, so the battle's waits for them are the same on both sides.
    if ((colour & 0xFF) == 0) return;
    const GfxTexture* texture = system_texture(kSubLocEffects, kCursorTexture);
    if (texture == nullptr) return;
    // The line width is shared GX state, so it is changed only after the early returns and put
    // back after the last edge.
    gxstate_set_line_width(kCursorLineWidth, kCursorTexOffset);
    const float x = rect[0] - 320, y = rect[1] - 240, w = rect[2], h = rect[3];
    // The edges form a closed loop: top, right, bottom, left, each starting where the one before
    // ended.
    const float ends[4][4] = {{x, y, x + w, y}, {x + w, y, x + w, y + h}, {x + w, y + h, x, y + h}, {x, y + h, x, y}};
    const float f = static_cast<float>(g_cursor_frame) * 0.25f;
    const float tex_h = texture->image->height;
    uint8_t bytes[4];
    colour_bytes(colour, bytes);
    for (const auto& e : ends) {
        LineTex line{};
        line.head.tag = 0x802148;
        line.head.program = kRectTexProgram;
        std::memcpy(&line.colour, bytes, 4);
        const float length = std::hypot(e[2] - e[0], e[3] - e[1]);
        line.ends[0] = LineTex::End{0, f, e[0], e[1], kScreenPlaneDepth};
        // The texture coordinate grows with the edge's length, so dashes keep their size on any
        // box: 64 units on a texture 16 high span 4 repeats. Adding the frame's quarter to both
        // ends shifts the pattern without stretching it.
        line.ends[1] = LineTex::End{0, f + length / tex_h, e[2], e[3], kScreenPlaneDepth};
        prim_set_tex(&line, texture, 0, 0, 1, 0, 0);
        prim_set_matrix(&line, 2);
        prim_draw(&line);
    }
    gxstate_set_line_width(kDefaultLineWidth, kCursorTexOffset);
}

int cursor_box_move(int32_t group, int32_t from_x, int32_t from_y, int32_t from_w, int32_t from_h, int32_t to_x,
                    int32_t to_y, int32_t to_w, int32_t to_h, uint32_t colour) {
    const int16_t from[4] = {static_cast<int16_t>(from_x), static_cast<int16_t>(from_y), static_cast<int16_t>(from_w),
                             static_cast<int16_t>(from_h)};
    const int16_t to[4] = {static_cast<int16_t>(to_x), static_cast<int16_t>(to_y), static_cast<int16_t>(to_w),
                           static_cast<int16_t>(to_h)};
    // A box that has nowhere to go is drawn at once and takes no slot. So a slot with equal
    // rectangles can only be a trail, and cursor_box_draw depends on that.
    if (std::memcmp(from, to, sizeof from) == 0) {
        cursor_box_draw_rect(to, colour);
        return 1;
    }
    for (CursorBox& box : g_boxes) {
        if (box.steps != 0) continue;
        box.colour = colour;
        std::memcpy(box.start, from, sizeof from);
        std::memcpy(box.target, to, sizeof to);
        box.steps = kCursorStartSteps;
        box.group = static_cast<uint8_t>(group);
        return 1;
    }
    // All slots are busy: nothing is drawn or stored, and the caller learns it from the 0.
    return 0;
}

int cursor_box_draw(int32_t group) {
    uint8_t snapshot[kCursorBoxes];
    // Trails created during this pass go into free slots with a full count. Working from the
    // counts taken beforehand keeps them from being drawn and stepped before the next call.
    for (int32_t i = 0; i < kCursorBoxes; ++i) snapshot[i] = g_boxes[i].steps;
    int drawn = 0;
    // Slots with the fewest steps left go first, so newer boxes are drawn over older ones, and
    // slots that finish are free for trails made later in the same pass.
    for (uint8_t steps = 1; steps <= kCursorStartSteps; ++steps) {
        for (int32_t i = 0; i < kCursorBoxes; ++i) {
            CursorBox& box = g_boxes[i];
            // A negative group takes every box. Boxes of other groups are neither drawn nor
            // stepped, so they wait until their own group is drawn.
            if (snapshot[i] != steps || (group >= 0 && box.group != group)) continue;
            box.steps = static_cast<uint8_t>(steps - 1);
            int16_t rect[4];
            // Uses the count before the decrement: a move from x 100 to 200 shows 100, 120, 140,
            // 160 and 180 over five calls. The target itself is not drawn by the move; a
            // cursor_box_move with equal rectangles shows the box there.
            for (int k = 0; k < 4; ++k) rect[k] = lerp_truncated(box.start[k], box.target[k], steps);
            uint32_t colour = box.colour;
            if (std::memcmp(box.start, box.target, sizeof box.start) == 0) {
                // A trail fades by the count after the decrement: alpha 255 becomes 204, 153, 102,
                // 51 and finally 0, at which point cursor_box_draw_rect draws no lines.
                const uint32_t alpha = (colour & 0xFF) * box.steps / kCursorStartSteps;
                colour = (colour & ~0xFFu) | alpha;
            } else {
                for (CursorBox& trail : g_boxes) {
                    // On its last step the box's own count is already 0, so its slot looks free
                    // and must be excluded. If no other slot is free, this step just leaves no
                    // trail.
                    if (trail.steps != 0 || &trail == &box) continue;
                    trail.colour = box.colour;
                    std::memcpy(trail.start, rect, sizeof rect);
                    std::memcpy(trail.target, rect, sizeof rect);
                    trail.steps = kCursorStartSteps;
                    trail.group = box.group;
                    break;
                }
            }
            cursor_box_draw_rect(rect, colour);
            // Set even for a box whose alpha is 0, so the result tells that a box was processed,
            // not that lines were visible.
            drawn = 1;
        }
    }
    return drawn;
}

int cursor_box_is_moving(int32_t group) {
    for (const CursorBox& box : g_boxes) {
        if (box.steps == 0 || (group >= 0 && box.group != group)) continue;
        // Fading trails have equal rectangles and do not count, so this turns 0 once the last real
        // move ends, even while trails are still showing.
        if (std::memcmp(box.start, box.target, sizeof box.start) != 0) return 1;
    }
    return 0;
}

// --- pad bytes -------------------------------------------------------------------------

int32_t pad_get_analog(int32_t pad, int32_t which) {
    // Pads are numbered 0 to 3. Any other pad or an unknown selector reads as 0, which the caller
    // can't tell from a control at zero.
    if (pad < 0 || pad > 3) return 0;
    const PadState& s = pad_state(pad);
    switch (which) {
        case 0: return s.analog_a;
        case 1: return s.analog_b;
        case 2: return s.trigger_l;
        case 3: return s.trigger_r;
        default: return 0;
    }
}

int32_t pad_get_stick(int32_t pad, int32_t which) {
    if (pad < 0 || pad > 3) return 0;
    const PadState& s = pad_state(pad);
    switch (which) {
        case 0: return s.stick_x;
        case 1: return s.stick_y;
        case 2: return s.substick_x;
        case 3: return s.substick_y;
        default: return 0;
    }
}
