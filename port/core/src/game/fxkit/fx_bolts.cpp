/*
 * Ages a pool of bolts and rebuilds the shape of each visible one from scratch on every tick. The
 * tick finds the tip, path_of lays a kinked line to it and may run that through the spline, and
 * draw joins the cross-sections at neighbouring points into blades. Only life and delay change in
 * a record, so the kinks are never carried over to the next tick.
 */
#include "port/core/src/game/fxkit/fx_bolts.h"

#include <cstddef>
#include <cstring>

#include "game/game_div.h"
#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_spline.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// The longest path: the spline's samples, and as many points of a jagged line
// drawn without it; a longer line is not drawn.
constexpr int32_t kMaxPath = kFxSplineSamples;

// Four bare positions that only take the corners into camera space.
struct Corners {
    GfxPrim head;
    uint32_t unused;
    Vec p[4];
};
// section_at hands this record to prim_view_transform and then copies the results out of p, so the
// place of p is part of the layout.
static_assert(offsetof(Corners, p) == 20);
constexpr uint32_t kCornersTag = 0x6348;
constexpr uint64_t kCornersProgram = 0x9999B;

// A cross-section in camera space: corners 0 to 3 are left, bottom, right and top of a diamond.
struct Section {
    Vec c[4];
    Vec centre;
    float depth;
};

Section section_at(const FxTimelineView& view, const Vec& at, float w) {
    Mtx mv;
    fx_tl_billboard(view, at, mv);
    Corners scratch{};
    scratch.head.tag = kCornersTag;
    scratch.head.program = kCornersProgram;
    const Vec diamond[4] = {{-w, 0.0f, 0.0f}, {0.0f, -w, 0.0f}, {w, 0.0f, 0.0f}, {0.0f, w, 0.0f}};
    Section s{};
    prim_view_transform(diamond, mv, &scratch, &s.depth);
    std::memcpy(s.c, scratch.p, sizeof s.c);
    // x comes from the left and right corners, y from the bottom and top ones. z is read from
    // corner 0 alone, which relies on the billboard keeping the diamond flat to the camera.
    s.centre = {(s.c[0].x + s.c[2].x) / 2.0f, (s.c[1].y + s.c[3].y) / 2.0f, s.c[0].z};
    return s;
}

// The path of this tick, or 0 points when the bolt is not drawn.
int32_t path_of(const FxBolt& b, const Vec& tip, float j, Vec* path) {
    const int32_t n = b.points;
    // At least two points are needed, or the division by spans below would be by zero.
    if (n < 2 || n > kMaxPath) return 0;
    const float spans = static_cast<float>(n - 1);
    const Vec step = {(tip.x - b.start.x) / spans, (tip.y - b.start.y) / spans, (tip.z - b.start.z) / spans};
    // The kink range follows the length of one step, in hundredths. A step of 0.5 with j 1 gives a
    // = 100 and half = 50, so each axis moves by -0.50 to 0.49.
    const int32_t a = fx_trunc(vec_mag(&step) * j * 200.0f);
    const int32_t half = a >> 1;
    auto kink = [&] {
        const int64_t k = int64_t{FX_MOD(static_cast<int32_t>(fx_rand() >> 4), a)} - half;
        return static_cast<float>(k) / 100.0f;
    };
    Vec line[kMaxPath];
    line[0] = b.start;
    for (int32_t k = 1; k < n - 1; ++k) {
        const float f = static_cast<float>(k);
        // Three random numbers are spent on each inner point; the two ends get no kink.
        const float kx = kink(), ky = kink(), kz = kink();
        line[k] = {b.start.x + f * step.x + kx, b.start.y + f * step.y + ky, b.start.z + f * step.z + kz};
    }
    line[n - 1] = tip;
    if (b.steps == 0) {
        std::memcpy(path, line, sizeof(Vec) * static_cast<size_t>(n));
        return n;
    }
    // Checked before the spline's arrays are filled.
    if (n > kFxSplinePoints || b.steps > kFxSplineSpanSamples) return 0;
    FxSpline spline{};
    spline.count = n;
    spline.samples_per_span = b.steps;
    for (int32_t k = 0; k < n; ++k) spline.x[k] = line[k].x, spline.y[k] = line[k].y, spline.z[k] = line[k].z;
    if (!fx_spline_eval(&spline, FxSplineSum::linear_term_first)) return 0;
    // 5 points at 4 steps give 16 samples, and path[15] is then moved onto the tip. 2 points at 1
    // step give a single sample, which the caller does not draw.
    const int32_t m = (n - 1) * b.steps;
    std::memcpy(path, spline.samples, sizeof(Vec) * static_cast<size_t>(m));
    path[m - 1] = tip;  // the spline stops short of its last point
    return m;
}

// Each blade runs from the axis out to one corner, core colour on the axis and edge colour
// outside.
void draw(const FxTimelineView& view, const FxBolt& b, const Vec* path, int32_t m) {
    FxQuadColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd, true);
    Section from = section_at(view, path[0], b.half_width);
    for (int32_t k = 0; k + 1 < m; ++k) {
        const Section to = section_at(view, path[k + 1], b.half_width);
        FxRgba core_from = b.core_colour, core_to = b.core_colour;
        if (b.flags & kFxBoltFadeEnds) {
            if (k == 0) core_from.a = 0;
            if (k == m - 2) core_to.a = 0;
        }
        const int32_t bucket = fx_bucket(to.depth);
        for (int i = 0; i < 4; ++i) {
            const Vec v[4] = {from.centre, to.centre, to.c[i], from.c[i]};
            const FxRgba c[4] = {core_from, core_to, b.edge_colour, b.edge_colour};
            for (int n = 0; n < 4; ++n) q.v[n].colour = c[n], q.v[n].x = v[n].x, q.v[n].y = v[n].y, q.v[n].z = v[n].z;
            fx_tl_prim_queue(&q, bucket);
        }
        // The far section becomes the next near one, so each path point is transformed once.
        from = to;
    }
}

}  // namespace

void fx_bolt_pool_tick(FxBolt* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxBolt& b = pool[i];
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        --b.life;
        float t = b.reach;
        if (b.flags & kFxBoltGrowing) {
            // Life is already lowered here: with total 10, a bolt started at life 10 has t 0.1 on
            // its first tick and 1 on its last.
            t = fx_div(static_cast<float>(b.total - b.life), static_cast<float>(b.total));
        } else if (fx_rnd_byte() < b.threshold) {
            // A skipped tick still costs life.
            continue;
        }
        const Vec tip = {b.start.x + t * (b.end.x - b.start.x), b.start.y + t * (b.end.y - b.start.y),
                         b.start.z + t * (b.end.z - b.start.z)};
        const float j = b.jitter != 0.0f ? b.jitter : static_cast<float>(fx_rnd(100) - 50) / 100.0f + 0.9f;
        Vec path[kMaxPath];
        const int32_t m = path_of(b, tip, j, path);
        if (m >= 2) draw(view, b, path, m);
    }
}
