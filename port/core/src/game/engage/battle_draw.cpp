/*
 * Draws the battle's flat shapes and pictures by filling a primitive on the stack, setting its
 * blend and matrix, and handing it to prim_draw. Callers give positions in pixels from the top
 * left of the screen, and each primitive is shifted so that the screen's centre is the origin.
 * Gauges are built from two shaded quads, lines from a plain rect, and feathered pictures from
 * nine textured quads with an alpha per corner. Nothing is kept between calls; the pulse is read
 * from the battle state when a call asks for it.
 */
#include "port/core/src/game/engage/battle_draw.h"

#include <algorithm>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/state/battle_state.h"

namespace {

// Subtracted from each pixel position: x 0 becomes -320 and x 640 becomes 320.
constexpr float kHalfWidth = 320.0f;
constexpr float kHalfHeight = 240.0f;
constexpr int32_t kFull = 128;
constexpr float kFeather = 0.15f;
constexpr int32_t kLineUnitsPerPixel = 6;

// Quads with a colour per corner, untextured and textured.
constexpr uint32_t kShadedQuadTag =
    (kPrimQuads << kPrimKindShift) | kPrimPerVertexColour | (3u << 8) | sizeof(GfxShadedQuad);
constexpr uint64_t kShadedQuadProgram = 0x9B9B9B9Bull;

struct ShadedQuadTex {
    GfxPrim head;
    struct Corner {
        uint32_t colour;
        float s, t, x, y, z;
    } corners[4];
    GfxPrimTex tex;
};
// The size is also part of the tag below, so a changed layout would change the tag as well.
static_assert(sizeof(ShadedQuadTex) == 0x78);
constexpr uint32_t kShadedQuadTexTag =
    (kPrimQuads << kPrimKindShift) | kPrimPerVertexColour | kPrimTextured | (3u << 8) | sizeof(ShadedQuadTex);
constexpr uint64_t kShadedQuadTexProgram = 0x9DB9DB9DB9DBull;

// Copying the bytes keeps red first in memory on any host; building the word with shifts would
// depend on byte order.
uint32_t pack(Rgb c, uint8_t alpha) {
    const uint8_t bytes[4] = {c.r, c.g, c.b, alpha};
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The product is computed as int before the division, so it does not overflow a byte: 200 at 64 /
// 128 gives 100. Fractions are dropped.
Rgb scaled(Rgb c, int32_t num, int32_t den) {
    return {static_cast<uint8_t>(c.r * num / den), static_cast<uint8_t>(c.g * num / den),
            static_cast<uint8_t>(c.b * num / den)};
}

// Corners in the order top left, top right, bottom right, bottom left.
void shaded_quad(float x, float y, float w, float h, const uint32_t colours[4]) {
    GfxShadedQuad q{};
    q.head.tag = kShadedQuadTag;
    q.head.program = kShadedQuadProgram;
    const float xs[4] = {x, x + w, x + w, x};
    const float ys[4] = {y, y, y + h, y + h};
    for (int32_t i = 0; i < 4; ++i)
        q.corners[i] = {colours[i], xs[i] - kHalfWidth, ys[i] - kHalfHeight, kScreenPlaneDepth};
    prim_set_blend(&q, 0);
    prim_set_matrix(&q, 2);
    prim_draw(&q);
}

// Gives one null for both cases, a missing texture and a texture without an image, so callers may
// read the image's size after a single test.
const GfxTexture* picture(int32_t kind, int32_t sub, int32_t index) {
    const GfxTexture* t = draw_asset_image(kind, sub, index);
    return t != nullptr && t->image != nullptr ? t : nullptr;
}

void feathered_cell(const GfxTexture* t, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
                    const uint8_t alphas[4]) {
    ShadedQuadTex q{};
    q.head.tag = kShadedQuadTexTag;
    q.head.program = kShadedQuadTexProgram;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float ss[4] = {s0, s1, s1, s0}, ts[4] = {t0, t0, t1, t1};
    for (int32_t i = 0; i < 4; ++i)
        q.corners[i] = {pack({0x80, 0x80, 0x80}, alphas[i]), ss[i], ts[i], xs[i] - kHalfWidth, ys[i] - kHalfHeight,
                        kScreenPlaneDepth};
    // The texture has to be set before the draw; when that fails the cell is left out.
    if (!prim_set_tex_keep_mode(&q, t, 0)) return;
    prim_set_blend(&q, 0);
    prim_set_matrix(&q, 2);
    prim_draw(&q);
}

}  // namespace

void battle_rect(int32_t blend, float x, float y, float w, float h, Rgb colour, uint8_t alpha, bool pulsed) {
    // A pulse of 64 halves the colour; alpha is not touched.
    if (pulsed) colour = scaled(colour, battle_state().pulse, kFull);
    GfxRect r{};
    r.head.tag = kRectTag;
    r.head.program = kRectProgram;
    r.colour = pack(colour, alpha);
    r.x0 = x - kHalfWidth, r.y0 = y - kHalfHeight, r.z0 = kScreenPlaneDepth;
    r.x1 = x + w - kHalfWidth, r.y1 = y + h - kHalfHeight, r.z1 = kScreenPlaneDepth;
    prim_set_blend(&r, blend);
    prim_set_matrix(&r, 2);
    prim_draw(&r);
}

void battle_gauge(float x, float y, float w, float h, Rgb colour, uint8_t alpha, bool pulsed, float fraction) {
    if (pulsed) colour = scaled(colour, battle_state().pulse, kFull);
    // The gauge is shortened, not squeezed: a fraction of 0.25 on a width of 200 draws 50 pixels.
    // Values outside 0 to 1 are clamped, and an empty gauge draws nothing.
    const float filled = std::clamp(fraction, 0.0f, 1.0f) * w;
    if (filled <= 0.0f) return;
    const uint32_t edge = pack(scaled(colour, 1, 4), alpha);
    const uint32_t middle = pack(colour, alpha);
    // In shaded_quad's corner order the first two entries are the top edge and the last two the
    // bottom edge, so both halves meet in the full colour.
    const uint32_t upper[4] = {edge, edge, middle, middle};
    const uint32_t lower[4] = {middle, middle, edge, edge};
    shaded_quad(x, y, filled, h / 2, upper);
    shaded_quad(x, y + h / 2, filled, h / 2, lower);
}

void battle_line(int32_t width, float x1, float y1, float x2, float y2, Rgb colour, uint8_t alpha) {
    // Line widths count sixths of a pixel; the battle's lines are level.
    const float thick = std::max(1.0f, static_cast<float>(width) / kLineUnitsPerPixel);
    // The rect is centred on the line: width 12 from (10, 50) to (110, 50) becomes a rect at (10,
    // 49), 100 wide and 2 high.
    battle_rect(0, std::min(x1, x2), std::min(y1, y2) - thick / 2, std::abs(x2 - x1), std::abs(y2 - y1) + thick,
                colour, alpha, false);
}

int battle_picture(int32_t kind, int32_t sub, int32_t index, uint8_t alpha, float x, float y, float w, float h,
                   float u, float v, float uw, float vh) {
    const GfxTexture* t = picture(kind, sub, index);
    if (t == nullptr) return 0;
    const float tw = t->image->width, th = t->image->height;
    // The defaults are taken in texels, before the division below turns them into texture
    // coordinates.
    if (uw < 0) uw = tw;
    if (vh < 0) vh = th;
    GfxRectTex r{};
    r.head.tag = kRectTexTag;
    r.head.program = kRectTexProgram;
    r.colour = pack({0x80, 0x80, 0x80}, alpha);
    r.x0 = x - kHalfWidth, r.y0 = y - kHalfHeight, r.z0 = kScreenPlaneDepth;
    r.x1 = x + w - kHalfWidth, r.y1 = y + h - kHalfHeight, r.z1 = kScreenPlaneDepth;
    // Texels become fractions of the texture: u 16 and uw 32 on a 64-texel width run from 0.25 to
    // 0.75.
    r.s0 = u / tw, r.t0 = v / th, r.s1 = (u + uw) / tw, r.t1 = (v + vh) / th;
    if (!prim_set_tex_keep_mode(&r, t, 0)) return 0;
    prim_set_blend(&r, 0);
    prim_set_matrix(&r, 2);
    prim_draw(&r);
    return 1;
}

int battle_picture_feathered(int32_t kind, int32_t sub, int32_t index, uint8_t alpha, float x, float y, float w,
                             float h) {
    const GfxTexture* t = picture(kind, sub, index);
    if (t == nullptr) return 0;
    // Four grid lines bound three cells on each axis. At x 0 and w 100 they lie at 0, 15, 85 and
    // 100, and st holds the same fractions so the picture is not distorted.
    const float xs[4] = {x, x + w * kFeather, x + w * (1 - kFeather), x + w};
    const float ys[4] = {y, y + h * kFeather, y + h * (1 - kFeather), y + h};
    const float st[4] = {0.0f, kFeather, 1 - kFeather, 1.0f};
    // A corner is opaque only where it touches the inner cell.
    auto corner_alpha = [alpha](int32_t i, int32_t j) {
        return static_cast<uint8_t>((i == 1 || i == 2) && (j == 1 || j == 2) ? alpha : 0);
    };
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) {
            // The order must match the corner arrays in feathered_cell. Cell (0, 0) gets alpha
            // only at its bottom right corner and the middle cell at all four, so neighbouring
            // cells agree along their shared edges.
            const uint8_t alphas[4] = {corner_alpha(i, j), corner_alpha(i + 1, j), corner_alpha(i + 1, j + 1),
                                       corner_alpha(i, j + 1)};
            feathered_cell(t, xs[i], ys[j], xs[i + 1], ys[j + 1], st[i], st[j], st[i + 1], st[j + 1], alphas);
        }
    return 1;
}
