/*
 * Moves, turns and draws rings whose band is a cross of two strips. A tick spends the delay,
 * lowers the life, applies the per-tick steps and then draws. Drawing walks the circle chord by
 * chord in the ring's own space, builds the strip edges at both ends of each chord, and passes the
 * end edges on as the start of the next. The ring's rotation and position come in through one
 * matrix when the quads are placed.
 */
#include "port/core/src/game/fxkit/fx_cross_rings.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMaxSegments = 9;
constexpr float kQuarterDegrees = 90.0f;
constexpr uint8_t kFadeLife = 15;

float heading_of(float x, float z) {
    if (z == 0.0f) return x < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(x), static_cast<double>(z)));
}

// A strip pair's three points across the band at one end of a chord: edge,
// centre line, other edge.
struct Edge {
    Vec p[3];
};

// Corners 0 and 1 carry the edge colour and corners 2 and 3 the centre colour, so the outer points
// have to be passed first.
void draw_strip(FxQuadColours* q, const Vec& a0, const Vec& a1, const Vec& c1, const Vec& c0, const Mtx m) {
    const Vec v[4] = {a0, a1, c1, c0};
    fx_tl_prim_draw(q, v, m);
}

void draw(const FxTimelineView& view, const FxCrossRing& r) {
    const int32_t n = r.segments < kMaxSegments ? r.segments : kMaxSegments;
    if (n < 1) return;
    Mtx m;
    fx_tl_euler(view, r.rotation, r.position, m);
    FxQuadColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd,
                     (r.flags & kFxCrossRingCompareAlways) != 0);
    FxRgba edge = r.colour_edge, centre = r.colour_centre;
    if (r.life <= kFadeLife && !(r.flags & kFxCrossRingNoFade)) {
        // Life 15 turns an alpha of 128 into 15 * 8 = 120, and life 0, on the last drawn tick,
        // gives 0.
        edge.a = static_cast<uint8_t>(r.life * (edge.a >> 4));
        centre.a = static_cast<uint8_t>(r.life * (centre.a >> 4));
    }
    q.v[0].colour = q.v[1].colour = edge;
    q.v[2].colour = q.v[3].colour = centre;

    const float w = r.half_width;
    const float step = kQuarterDegrees / static_cast<float>(n);
    auto point = [&](int32_t k) {
        const float t = fx_radians(static_cast<float>(k) * step);
        return Vec{r.radius * fx_dcos(t), 0.0f, r.radius * fx_dsin(t)};
    };
    // With nine segments, chord 36 already returns to point 0. Its end edge is square to itself
    // and not to chord 1, so a 37th strip fills the wedge between that edge and the first one.
    const int32_t chords = 4 * n + 1;
    Edge first_flat{}, first_upright{}, prev_flat{}, prev_upright{};
    Vec from = point(0);
    for (int32_t k = 1; k <= chords; ++k) {
        const Vec to = point(k);
        const Vec c = {to.x - from.x, to.y - from.y, to.z - from.z};
        const float l = vec_mag(&c);
        Mtx s;
        // Tips the local y axis onto the chord, which leaves local x across the band in the ring's
        // plane and local z along the ring's axis.
        const Vec turn = {kHalfPi, heading_of(c.x, c.z), 0.0f};
        mtx_euler_rotation(s, &turn);
        mtx_translate_by(s, &from);
        auto at = [&](float x, float y, float z) {
            const Vec local = {x, y, z};
            Vec out;
            mtx_mult_vec(s, &local, &out);
            return out;
        };
        Edge flat_start = {{at(-w, 0.0f, 0.0f), at(0.0f, 0.0f, 0.0f), at(w, 0.0f, 0.0f)}};
        Edge flat_end = {{at(-w, l, 0.0f), at(0.0f, l, 0.0f), at(w, l, 0.0f)}};
        Edge upright_start = {{at(0.0f, 0.0f, -w), flat_start.p[1], at(0.0f, 0.0f, w)}};
        Edge upright_end = {{at(0.0f, l, -w), flat_end.p[1], at(0.0f, l, w)}};
        if (k == 1) {
            first_flat = flat_start, first_upright = upright_start;
        } else {
            // Takes over the edges the previous chord ended with, so neighbouring strips share
            // their corners and no gap opens at the bend.
            flat_start = prev_flat, upright_start = prev_upright;
        }
        if (k == chords) flat_end = first_flat, upright_end = first_upright;  // closes the seam at point 0
        draw_strip(&q, flat_start.p[0], flat_end.p[0], flat_end.p[1], flat_start.p[1], m);
        draw_strip(&q, flat_start.p[2], flat_end.p[2], flat_end.p[1], flat_start.p[1], m);
        draw_strip(&q, upright_start.p[0], upright_end.p[0], upright_end.p[1], upright_start.p[1], m);
        draw_strip(&q, upright_start.p[2], upright_end.p[2], upright_end.p[1], upright_start.p[1], m);
        prev_flat = flat_end, prev_upright = upright_end;
        from = to;
    }
}

}  // namespace

void fx_cross_ring_tick(FxCrossRing* rings, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxCrossRing& r = rings[i];
        if (r.life == 0) continue;
        if (r.delay > 0) {
            --r.delay;
            continue;
        }
        --r.life;
        // Stepped before drawing, so the first visible tick is already one step on from the stored
        // start; a delayed ring stands still.
        r.radius += r.radius_step;
        r.position = {r.position.x + r.velocity.x, r.position.y + r.velocity.y, r.position.z + r.velocity.z};
        r.rotation = {r.rotation.x + r.turn.x, r.rotation.y + r.turn.y, r.rotation.z + r.turn.z};
        draw(view, r);
    }
}
