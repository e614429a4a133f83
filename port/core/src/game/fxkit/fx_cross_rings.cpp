#include "port/core/src/game/fxkit/fx_cross_rings.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMaxSegments = 9;
constexpr float kQuarterDegrees = 90.0f;
constexpr uint8_t kFadeBelow = 16;

float aim_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// One strip: two quads sharing the middle line, the first on the minus side.
// Corner 0 and 3 start the segment, 1 and 2 end it; the middle line is corners 2 and 3.
struct Strip {
    Vec a[4], b[4];
};

// A strip of a segment of length l from the segment's local frame into ring
// space; `across` is the local axis the strip spreads along.
Strip strip(const Mtx seg, float l, float w, const Vec& across) {
    Strip s;
    const Vec local_a[4] = {{-w * across.x, 0.0f, -w * across.z}, {-w * across.x, l, -w * across.z},
                            {0.0f, l, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const Vec local_b[4] = {{w * across.x, 0.0f, w * across.z}, {w * across.x, l, w * across.z}, {0.0f, l, 0.0f},
                            {0.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        mtx_mult_vec(seg, &local_a[i], &s.a[i]);
        mtx_mult_vec(seg, &local_b[i], &s.b[i]);
    }
    return s;
}

// The edges a segment shares with its neighbours: its a-side, middle and b-side points.
struct Edge {
    Vec a, middle, b;
};
Edge start_edge(const Strip& s) { return {s.a[0], s.a[3], s.b[0]}; }
Edge end_edge(const Strip& s) { return {s.a[1], s.a[2], s.b[1]}; }
void set_start(Strip* s, const Edge& e) { s->a[0] = e.a, s->a[3] = e.middle, s->b[3] = e.middle, s->b[0] = e.b; }
void set_end(Strip* s, const Edge& e) { s->a[1] = e.a, s->a[2] = e.middle, s->b[2] = e.middle, s->b[1] = e.b; }

struct Seams {
    Edge first, last;
};

void draw_strip(FxQuadColours* q, Strip s, int32_t k, int32_t final, Seams* seams, const Mtx mv) {
    if (k > 0) set_start(&s, seams->last);
    if (k == final) set_end(&s, seams->first);
    seams->last = end_edge(s);
    if (k == 0) seams->first = start_edge(s);
    fx_tl_prim_draw(q, s.a, mv);
    fx_tl_prim_draw(q, s.b, mv);
}

void draw(const FxTimelineView& view, const FxCrossRing& r) {
    FxQuadColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd,
                     (r.flags & kFxCrossRingCompareAlways) != 0);
    FxRgba edge = r.edge, centre = r.centre;
    if (r.life < kFadeBelow && !(r.flags & kFxCrossRingNoFade)) {
        edge.a = static_cast<uint8_t>(r.life * (edge.a >> 4));
        centre.a = static_cast<uint8_t>(r.life * (centre.a >> 4));
    }
    q.v[0].colour = q.v[1].colour = edge;
    q.v[2].colour = q.v[3].colour = centre;
    // A count of 0 has no angle step to walk; it draws nothing, like a negative one.
    if (r.quarter_segments <= 0) return;
    Mtx mv;
    fx_tl_euler(view, r.rotation, r.position, mv);
    const int32_t n = r.quarter_segments < kMaxSegments ? r.quarter_segments : kMaxSegments;
    const float step = kQuarterDegrees / static_cast<float>(n);
    const int32_t final = 4 * n;
    Vec prev = {r.radius, 0.0f, 0.0f};
    Seams flat = {}, standing = {};
    for (int32_t k = 0; k <= final; ++k) {
        const float a = fx_radians(static_cast<float>(k + 1) * step);
        const Vec next = {fx_dcos(a) * r.radius, 0.0f, fx_dsin(a) * r.radius};
        const Vec d = {next.x - prev.x, 0.0f, next.z - prev.z};
        const Vec aim = {kHalfPi, aim_atan2(d.x, d.z), 0.0f};
        Mtx seg;
        mtx_euler_rotation(seg, &aim);
        mtx_translate_by(seg, &prev);
        const float l = vec_mag(&d);
        draw_strip(&q, strip(seg, l, r.half_width, {1.0f, 0.0f, 0.0f}), k, final, &flat, mv);
        draw_strip(&q, strip(seg, l, r.half_width, {0.0f, 0.0f, 1.0f}), k, final, &standing, mv);
        prev = next;
    }
}

}  // namespace

void fx_cross_rings_tick(FxCrossRing* rings, int32_t count) {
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
        r.radius += r.radius_speed;
        r.position.x += r.velocity.x;
        r.position.y += r.velocity.y;
        r.position.z += r.velocity.z;
        r.rotation.x += r.spin.x;
        r.rotation.y += r.spin.y;
        r.rotation.z += r.spin.z;
        draw(view, r);
    }
}
