/*
 * Draws jagged, additively blended lines whose shape is made anew from random numbers whenever
 * they are drawn. Three pools are served: lines between two model points, lines between fixed
 * positions, and bundles that rise from a base. Each tick function steps a record's delay and
 * life, builds a path with fx_zigzag_path and hands it to draw, which can smooth it by a spline
 * before building quads around it. A record with life 0 is passed over, so a pool may hold idle
 * slots.
 */
#include "port/core/src/game/fxkit/fx_zigzag.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_spline.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMostSamples = kFxSplineSamples;

// The effect library's remainder: by 0 the dividend itself.
int32_t fx_mod(int32_t a, int32_t b) {
    if (b == 0) return a;
    if (b == -1) return 0;  // no overflow for the lowest dividend
    return a % b;
}

int32_t draw_value() { return static_cast<int32_t>(fx_rand() >> 4); }

// A factor between a draw of 0, which gives 0.4, and a draw of 99, which gives 1.39.
float random_jag() { return static_cast<float>(draw_value() % 100 - 50) / 100.0f + 0.9f; }

// A life-head step; true when the record lives this tick.
template <typename Record>
bool live(Record& r) {
    // The delay runs out before the life starts to fall, and a record at life 1 still lives this
    // tick. Callers therefore see the life already lowered.
    if (r.life == 0) return false;
    if (r.delay > 0) {
        --r.delay;
        return false;
    }
    --r.life;
    return true;
}

// The points a line is drawn through: the path itself, or its spline.
int32_t points_of(const Vec* path, int32_t n, int32_t steps, Vec* out) {
    if (steps == 0) {
        if (n < 2) return 0;
        std::memcpy(out, path, sizeof(Vec) * static_cast<size_t>(n));
        return n;
    }
    FxSpline s;
    s.count = n;
    s.samples_per_span = steps;
    for (int32_t i = 0; i < n && i < kFxSplinePoints; ++i) s.x[i] = path[i].x, s.y[i] = path[i].y, s.z[i] = path[i].z;
    const int32_t m = (n - 1) * steps;
    if (fx_spline_eval(&s, FxSplineSum::linear_term_first) == 0 || m < 2) return 0;
    std::memcpy(out, s.samples, sizeof(Vec) * static_cast<size_t>(m));
    // The last sample is replaced by the path's own last point, so the smoothed line ends exactly
    // there.
    out[m - 1] = path[n - 1];
    return m;
}

// The camera-facing square around one point of the line, after the transform: its corners, its
// centre and its depth.
struct Square {
    Vec c[4];
    Vec o;
    float depth;
};

// Puts a square of half-width w at each point, then joins neighbouring squares by four quads that
// run from the centre line out to each corner. The core colour lies on the centre line and the
// edge colour on the corners, so the line shades outwards from any side.
void draw(const FxTimelineView& view, const Vec* path, int32_t n, int32_t steps, float w, FxRgba edge, FxRgba core,
          bool ends_clear) {
    Vec pts[kMostSamples];
    const int32_t m = points_of(path, n, steps, pts);
    if (m < 2) return;
    Square sq[kMostSamples];
    const Vec corners[4] = {{-w, -w, 0.0f}, {w, -w, 0.0f}, {w, w, 0.0f}, {-w, w, 0.0f}};
    // The carrier is never queued; it only takes the corners through the transform so that they
    // can be read back.
    FxQuadColours carrier;
    fx_tl_prim_begin(&carrier, sizeof carrier, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd, true);
    for (int32_t k = 0; k < m; ++k) {
        Mtx mv;
        fx_tl_billboard(view, pts[k], mv);
        sq[k].depth = 0.0f;
        fx_tl_prim_place(&carrier, corners, mv, &sq[k].depth);
        for (int i = 0; i < 4; ++i) sq[k].c[i] = {carrier.v[i].x, carrier.v[i].y, carrier.v[i].z};
        sq[k].o = {(sq[k].c[0].x + sq[k].c[1].x) / 2.0f, (sq[k].c[1].y + sq[k].c[2].y) / 2.0f, sq[k].c[0].z};
    }
    FxQuadColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd, true);
    const FxRgba clear = {core.r, core.g, core.b, 0};
    for (int32_t k = 1; k < m; ++k) {
        // Only the outermost points of the line lose their alpha, keeping the core's colour. With
        // just two points both ends of the single segment are clear.
        q.v[0].colour = ends_clear && k == 1 ? clear : core;
        q.v[1].colour = ends_clear && k == m - 1 ? clear : core;
        q.v[2].colour = q.v[3].colour = edge;
        for (int j = 0; j < 4; ++j) {
            const Vec v[4] = {sq[k - 1].o, sq[k].o, sq[k].c[j], sq[k - 1].c[j]};
            for (int i = 0; i < 4; ++i) q.v[i].x = v[i].x, q.v[i].y = v[i].y, q.v[i].z = v[i].z;
            fx_tl_prim_queue(&q, fx_bucket(sq[k].depth));
        }
    }
}

// The path arrays hold kFxZigzagMaxPoints, and draw must be given the number that fx_zigzag_path
// really wrote.
int32_t clamp_count(uint8_t count) { return count > kFxZigzagMaxPoints ? kFxZigzagMaxPoints : count; }

// True when the line is to be left out this tick: a gate of 0 never does so, one of 64 does for 64
// of the 256 byte values.
bool gated(uint8_t gate) { return (draw_value() & 0xFF) < gate; }

}  // namespace

// The first and last points stay exactly on a and b; only those between are moved. A count of 1
// writes a alone, and one below 1 writes nothing.
void fx_zigzag_path(int32_t count, float jag, const Vec& a, const Vec& b, Vec* out) {
    const int32_t n = count > kFxZigzagMaxPoints ? kFxZigzagMaxPoints : count;
    if (n < 1) return;
    out[0] = a;
    if (n < 2) return;
    const float parts = static_cast<float>(n - 1);
    const Vec step = {(b.x - a.x) / parts, (b.y - a.y) / parts, (b.z - a.z) / parts};
    // The jitter is in hundredths and reaches about jag times the step length either way. A step
    // of length 2 with jag 0.5 gives e = 200, so each coordinate moves by -1.00 to 0.99.
    const int32_t e = fx_trunc(jag * vec_mag(&step) * 200.0f);
    auto jitter = [e] { return static_cast<float>(fx_mod(draw_value(), e) - (e >> 1)) / 100.0f; };
    for (int32_t i = 1; i < n - 1; ++i) {
        const float fi = static_cast<float>(i);
        out[i].x = a.x + step.x * fi + jitter();
        out[i].y = a.y + step.y * fi + jitter();
        out[i].z = a.z + step.z * fi + jitter();
    }
    out[n - 1] = b;
}

void fx_zigzag_points_tick(FxZigzagPoints* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t r = 0; r < count; ++r) {
        FxZigzagPoints& z = pool[r];
        // The life is stepped before the gate is asked, so a flickering line still ages, and idle
        // or waiting records use up no random number.
        if (!live(z) || gated(z.gate)) continue;
        // A point that gives no position skips the line for this tick.
        Vec a = {0.0f, 0.0f, 0.0f}, b = {0.0f, 0.0f, 0.0f};
        const int found_a = fx_host().point_position(z.mask, z.point_a, &a);
        fx_host().trace_point_miss(z.point_a, found_a != 0);
        // The second point is looked up even when the first was missed, so that both results are
        // traced.
        const int found_b = fx_host().point_position(z.mask, z.point_b, &b);
        fx_host().trace_point_miss(z.point_b, found_b != 0);
        if (!found_a || !found_b) continue;
        // A reach of 1 ends the line on b, 0.5 halfway, and 2 as far again beyond it.
        const Vec far = {a.x + z.reach * (b.x - a.x), a.y + z.reach * (b.y - a.y), a.z + z.reach * (b.z - a.z)};
        const float jag = random_jag();
        Vec path[kFxZigzagMaxPoints];
        const int32_t n = clamp_count(z.count);
        fx_zigzag_path(n, jag, a, far, path);
        draw(view, path, n, z.steps, z.half_width, z.edge, z.core, (z.flags & kFxZigzagEndsClear) != 0);
    }
}

void fx_zigzag_lines_tick(FxZigzagLine* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t r = 0; r < count; ++r) {
        FxZigzagLine& z = pool[r];
        if (!live(z)) continue;
        float t = z.reach;
        if (z.flags & kFxZigzagGrow) {
            // A growing line ignores reach and gate. The life has already been lowered, so with
            // life and life0 both starting at 10 the first tick draws a tenth of the line and the
            // last all of it.
            t = fx_div(static_cast<float>(z.life0 - z.life), static_cast<float>(z.life0));
        } else if (gated(z.gate)) {
            continue;
        }
        const Vec far = {z.start.x + t * (z.end.x - z.start.x), z.start.y + t * (z.end.y - z.start.y),
                         z.start.z + t * (z.end.z - z.start.z)};
        // A jag of 0 asks for a new random one in each tick.
        const float jag = z.jag != 0.0f ? z.jag : random_jag();
        Vec path[kFxZigzagMaxPoints];
        const int32_t n = clamp_count(z.count);
        fx_zigzag_path(n, jag, z.start, far, path);
        draw(view, path, n, z.steps, z.half_width, z.edge, z.core, (z.flags & kFxZigzagLineEndsClear) != 0);
    }
}

void fx_zigzag_rises_tick(FxZigzagRise* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t r = 0; r < count; ++r) {
        FxZigzagRise& z = pool[r];
        if (!live(z)) continue;
        // The width changes before the drawing, so the first visible tick already includes one
        // step.
        z.half_width += z.half_width_step;
        const Vec top = {z.base.x, z.base.y + z.height, z.base.z};
        const int32_t n = clamp_count(z.count);
        // Each line of the bundle gets its own random path between the same two ends. With lines
        // at 0 nothing is drawn, but life and width still run.
        for (int32_t i = 0; i < z.lines; ++i) {
            Vec path[kFxZigzagMaxPoints];
            fx_zigzag_path(n, z.jag, z.base, top, path);
            draw(view, path, n, z.steps, z.half_width, z.edge, z.core, (z.flags & kFxZigzagEndsClear) != 0);
        }
    }
}
