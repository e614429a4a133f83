/*
 * Prepares quad primitives and computes their corners and texture coordinates for effect code that
 * queues them itself. A prepare call clears the whole primitive and writes its header, so it has
 * to come before positions, colours or a copy preset are filled in. The geometry helpers work on
 * plain points and also merge a pair of depths into depth[0], from which the caller can pick a
 * bucket. The screen helpers project camera-space corners to find the matching place in the screen
 * copy.
 */
#include "port/core/src/game/fxkit/fx_quads.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
constexpr float kFocal = 633.0f;
constexpr double kPiD = 3.141592653589793;
constexpr float kPiF = 3.1415927f;
// Corners run round the quad's edge, (0,0), (1,0), (1,1), (0,1), so positions must be given in the
// same circular order.
constexpr float kStandardU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kStandardV[4] = {0.0f, 0.0f, 1.0f, 1.0f};

void head(void* q, uint32_t tag, uint64_t program, uint32_t slot) {
    GfxPrim* h = static_cast<GfxPrim*>(q);
    h->tag = tag;
    h->link = 0;
    h->program = program;
    prim_set_matrix(q, slot);
}

// Blend and compare flags are set even without a texture, so a caller that ignores the 0 still
// holds a complete header.
int finish(void* q, const void* texture, int32_t blend) {
    int ready = 1;
    if (texture != nullptr) {
        prim_set_tex_keep_mode(q, static_cast<const GfxTexture*>(texture), 0);
    } else {
        ready = 0;
    }
    prim_set_blend(q, blend);
    prim_set_flags(q, kFxCompareAlways);
    return ready;
}

// A camera-space point's place on the 640 x 480-normalised screen.
void screen_place(const Vec& p, float* sx, float* sy) {
    // Points in front of the camera have negative z, hence the minus sign. At z = -633 the factor
    // is 1, so x = 64 lands at 0.1 of the screen width from the centre.
    const float k = fx_div(-kFocal, p.z);
    *sx = p.x * k / kScreenWidth;
    *sy = p.y * k / kScreenHeight;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

Vec add_scaled(const Vec& p, const Vec& n, float s) { return {p.x + n.x * s, p.y + n.y * s, p.z + n.z * s}; }

}  // namespace

// Needs no texture, so it succeeds in every case. The vertex colours are left at zero, alpha
// included, until the caller sets them.
int fx_quad_colours_prepare(FxQuadColours* q, uint32_t slot, int32_t blend) {
    std::memset(q, 0, sizeof(*q));
    head(q, kFxQuadColoursTag, kFxQuadColoursProgram, slot);
    prim_set_blend(q, blend);
    prim_set_flags(q, kFxCompareAlways);
    return 1;
}

int fx_quad_tex_colours_prepare(FxQuadTexColours* q, uint32_t slot, const void* texture, int32_t blend) {
    std::memset(q, 0, sizeof(*q));
    head(q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, slot);
    for (int i = 0; i < 4; ++i) q->v[i].u = kStandardU[i], q->v[i].v = kStandardV[i];
    return finish(q, texture, blend);
}

int fx_quad_tex_prepare(GfxQuadTex* q, uint32_t slot, const void* texture, int32_t blend) {
    std::memset(q, 0, sizeof(*q));
    head(q, kQuadTexTag, kQuadTexProgram, slot);
    for (int i = 0; i < 4; ++i) q->corners[i].s = kStandardU[i], q->corners[i].t = kStandardV[i];
    return finish(q, texture, blend);
}

int fx_rect_tex_prepare(GfxRectTex* r, uint32_t slot, const void* texture, int32_t blend) {
    std::memset(r, 0, sizeof(*r));
    head(r, kRectTexTag, kRectTexProgram, slot);
    // The first texture corner stays at (0, 0) from the memset, so setting the second to 1 covers
    // the whole texture.
    r->s1 = 1.0f, r->t1 = 1.0f;
    return finish(r, texture, blend);
}

namespace {

// The unit perpendicular of the line a to b as it lies on the screen.
void screen_normal(const Vec& a, const Vec& b, float* c, float* n) {
    float ax, ay, bx, by;
    screen_place(a, &ax, &ay);
    screen_place(b, &bx, &by);
    const float dx = ax - bx;
    const float dy = ay - by;
    double t;
    // A level line has its angle chosen by hand; two points that coincide on the screen also come
    // here and get a quarter turn, so a usable side exists even then.
    if (dy == 0.0f) {
        t = dx < 0.0f ? -kPiD / 2 : kPiD / 2;
    } else {
        t = std::atan2(static_cast<double>(dx), static_cast<double>(dy));
    }
    // Half a turn is 32768 units. The line runs along (sin t, cos t), so (cos t, -sin t) is square
    // to it; adding 0x8000 to the angle is what negates the sine. An upright line with t = 0 gives
    // (1, 0).
    const int32_t g = fx_trunc(static_cast<float>(t) * 32768.0f / kPiF);
    *c = fx_cos16(g);
    *n = fx_sin16(static_cast<int64_t>(g) + 0x8000);
}

}  // namespace

void fx_beam_quad(Vec quad[4], const Vec& a, const Vec& b, float depth[2], float wa, float wb) {
    float c, n;
    screen_normal(a, b, &c, &n);
    // The widths are full widths here, so each side moves by half. Only x and y shift; both
    // corners of an end keep that end's z.
    quad[0] = {a.x + wa * c * 0.5f, a.y + wa * n * 0.5f, a.z};
    quad[1] = {a.x - wa * c * 0.5f, a.y - wa * n * 0.5f, a.z};
    quad[2] = {b.x - wb * c * 0.5f, b.y - wb * n * 0.5f, b.z};
    quad[3] = {b.x + wb * c * 0.5f, b.y + wb * n * 0.5f, b.z};
    if (depth[0] > depth[1]) depth[0] = depth[1];
}

void fx_glow_band_quads(Vec out[16], const Vec& a, const Vec& b, float depth[2], float wa, float wb, float k) {
    float c, n;
    screen_normal(a, b, &c, &n);
    const auto at = [&](const Vec& p, float t) { return Vec{p.x + t * c, p.y + t * n, p.z}; };
    const Vec corners[16] = {
        at(a, wa),      a,          b,          at(b, wb),
        at(a, -wa),     a,          b,          at(b, -wb),
        at(a, k * wa),  at(a, wa),  at(b, wb),  at(b, k * wb),
        at(a, -k * wa), at(a, -wa), at(b, -wb), at(b, -k * wb),
    };
    // Corners are built in a local array first, so `out` may overlap the points passed in. Unlike
    // the beam quad, wa and wb reach out to each side in full.
    for (int i = 0; i < 16; ++i) out[i] = corners[i];
    if (depth[1] > depth[0]) depth[0] = depth[1];
}

void fx_ribbon_quads(Vec quads[16], const Vec& p, const Vec& q, float depth[2], float wp, float wq,
                     float fringe) {
    Vec eye{};
    fx_host().camera_eye(&eye);
    Vec a, b, d, np, nq;
    vec_sub(&p, &eye, &a);
    vec_sub(&q, &eye, &b);
    vec_sub(&p, &q, &d);
    // The cross product of the line of sight and the segment is square to both, which turns the
    // ribbon's flat side to the eye. It needs a segment with some length that does not point
    // straight at the eye.
    vec_cross(&a, &d, &np);
    vec_cross(&b, &d, &nq);
    vec_normalize(&np, &np);
    vec_normalize(&nq, &nq);
    const float fp = wp * fringe;
    const float fq = wq * fringe;
    const Vec corners[16] = {
        add_scaled(p, np, wp),  p, q, add_scaled(q, nq, wq),
        add_scaled(p, np, -wp), p, q, add_scaled(q, nq, -wq),
        add_scaled(p, np, fp),  add_scaled(p, np, wp),  add_scaled(q, nq, wq),  add_scaled(q, nq, fq),
        add_scaled(p, np, -fp), add_scaled(p, np, -wp), add_scaled(q, nq, -wq), add_scaled(q, nq, -fq),
    };
    for (int i = 0; i < 16; ++i) quads[i] = corners[i];
    if (depth[1] > depth[0]) depth[0] = depth[1];
}

void fx_sprite_corners(GfxQuadTex* q, const Vec& c, float h, int64_t turn) {
    const float s = fx_sin16(turn) * h, k = fx_cos16(turn) * h;
    // Each corner is the one before turned by a quarter. With turn 0 and h = 10 they are (0,10),
    // (-10,0), (0,-10), (10,0), a square standing on its tip; turn 0x2000, an eighth, makes its
    // sides level.
    const float dx[4] = {s, -k, -s, k}, dy[4] = {k, s, -k, -s};
    for (int i = 0; i < 4; ++i) {
        q->corners[i].x = c.x + dx[i];
        q->corners[i].y = c.y + dy[i];
        q->corners[i].z = c.z;
    }
}

void fx_copy_quad_preset(FxQuadTexColours* q, int32_t blend) {
    q->head.tag &= ~kPrimCopyFirst;
    prim_set_copy_tex(q, kFxScreenCopyTarget, 0);
    for (int i = 0; i < 4; ++i) q->v[i].u = kStandardU[i], q->v[i].v = kStandardV[i];
    prim_set_blend(q, blend);
}

// A corner on the camera plane (z = 0) takes k = 0 and samples the screen's centre.
// Taken as written, its k is infinite: the UV would clamp to an edge, but 0 times
// infinity (a corner with x or y 0) and the scaled form's mean of an infinite UV
// give NaN texture coordinates, which each GPU driver samples differently, so the
// picture would no longer be the same on every machine.
void fx_quad_screen_uv(FxQuadTexColours* q, const Vec corners[4]) {
    for (int i = 0; i < 4; ++i) {
        const Vec& c = corners[i];
        const float k = fx_div(-kFocal, c.z);
        q->v[i].x = c.x;
        q->v[i].y = c.y;
        q->v[i].z = c.z;
        q->v[i].u = clamp01(c.x * k / kScreenWidth + 0.5f);
        // v is flipped because camera y grows upward while v grows downward. The corner (64, 48,
        // -633) gives u = 0.6 and v = 0.4.
        q->v[i].v = clamp01(1.0f - (c.y * k / kScreenHeight + 0.5f));
    }
}

void fx_quad_screen_uv_scaled(FxQuadTexColours* q, const Vec corners[4], float factor) {
    float u[4], v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec& c = corners[i];
        const float k = fx_div(-kFocal, c.z);
        u[i] = c.x * k / kScreenWidth + 0.5f;
        v[i] = 1.0f - (c.y * k / kScreenHeight + 0.5f);
    }
    // The mean is taken before clamping, so corners off the screen still count in full. With u at
    // 0.4 and 0.6 and a factor of 0.5, the mean 0.5 stays and the corners become 0.45 and 0.55.
    const float mu = (((u[0] + u[1]) + u[2]) + u[3]) * 0.25f, mv = (((v[0] + v[1]) + v[2]) + v[3]) * 0.25f;
    for (int i = 0; i < 4; ++i) {
        q->v[i].x = corners[i].x, q->v[i].y = corners[i].y, q->v[i].z = corners[i].z;
        q->v[i].u = clamp01((u[i] - mu) * factor + mu);
        q->v[i].v = clamp01((v[i] - mv) * factor + mv);
    }
}
