#pragma once
// The quads that the part-based effect modules draw: the three prim templates
// and their preparation, a camera-facing beam quad between two points, the
// ribbon quads of a segment, the copy quad that shows the screen copy and the
// screen texture coordinates of a quad. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/draw/gxstate.h"

struct FxRgba {
    uint8_t r, g, b, a;
};
static_assert(sizeof(FxRgba) == 4);

// An untextured quad with a colour per vertex.
struct FxQuadColours {
    GfxPrim head;
    struct Vertex {
        FxRgba colour;
        float x, y, z;
    } v[4];
    uint16_t blend;
    uint16_t pad;
    uint32_t pad2;
};
static_assert(sizeof(FxQuadColours) == 88);

// A textured quad with a colour per vertex.
struct FxQuadTexColours {
    GfxPrim head;
    struct Vertex {
        FxRgba colour;
        float u, v, x, y, z;
    } v[4];
    GfxPrimTex tex;
};
static_assert(sizeof(FxQuadTexColours) == 120);

// A textured quad with one colour: the prim layer's GfxQuadTex.
static_assert(sizeof(GfxQuadTex) == 112);

inline constexpr uint32_t kFxQuadColoursTag = 0x00086358;
inline constexpr uint64_t kFxQuadColoursProgram = 0x9B9B9B9B;
inline constexpr uint32_t kFxQuadTexColoursTag = 0x00886378;
inline constexpr uint64_t kFxQuadTexColoursProgram = 0x9DB9DB9DB9DBull;

// Where a quad's positions are given: in camera space (slot 1) or the world (slot 0).
inline constexpr uint32_t kFxCameraSpace = 1;
inline constexpr uint32_t kFxWorldSpace = 0;
inline constexpr int32_t kFxCompareAlways = 0x40000;
inline constexpr int32_t kFxScreenCopyTarget = 3;

// Prepares a quad from its template: matrix slot, texture (textured kinds;
// null leaves it unset and the answer 0), blend, depth compare always, the
// standard texture coordinates. 1 when the quad can be drawn.
int fx_quad_colours_prepare(FxQuadColours* q, uint32_t matrix_slot, int32_t blend);
int fx_quad_tex_colours_prepare(FxQuadTexColours* q, uint32_t matrix_slot, const void* texture, int32_t blend);
int fx_quad_tex_prepare(GfxQuadTex* q, uint32_t matrix_slot, const void* texture, int32_t blend);
// A textured rect: the whole texture from corner (x0, y0) to (x1, y1).
int fx_rect_tex_prepare(GfxRectTex* r, uint32_t matrix_slot, const void* texture, int32_t blend);

// A quad facing the viewer along the camera-space line a to b, `wa` wide at a
// and `wb` at b; depth[0] becomes the smaller of the pair.
void fx_beam_quad(Vec quad[4], const Vec& a, const Vec& b, float depth[2], float wa, float wb);
// The two body quads and two fringe quads of a world-space ribbon segment;
// depth[0] becomes the larger of the pair.
void fx_ribbon_quads(Vec quads[16], const Vec& p, const Vec& q, float depth[2], float wp, float wq,
                     float fringe);
// A camera-facing square about the camera-space point `centre`, turned by the
// 16-bit angle `turn`, whose half-diagonal is `half_diagonal`: its corners.
void fx_sprite_corners(GfxQuadTex* q, const Vec& centre, float half_diagonal, int64_t turn);

// The four quads of a glowing band along the camera-space line a to b: two
// inner bands out to `wa` and `wb` on either side, two outer ones on to `k`
// times those; depth[0] becomes the larger of the pair.
void fx_glow_band_quads(Vec out[16], const Vec& a, const Vec& b, float depth[2], float wa, float wb, float k);

// Makes a prepared textured colour quad show copy target 3, standard coordinates.
void fx_copy_quad_preset(FxQuadTexColours* q, int32_t blend);
// The quad's positions and the coordinates that look up the screen copy where
// the camera-space corners appear on the 640 x 480 screen.
void fx_quad_screen_uv(FxQuadTexColours* q, const Vec corners[4]);
// The same with the four coordinates pulled toward their mean by `factor`
// before they are clamped: below 1 the quad shows the copy magnified.
void fx_quad_screen_uv_scaled(FxQuadTexColours* q, const Vec corners[4], float factor);
