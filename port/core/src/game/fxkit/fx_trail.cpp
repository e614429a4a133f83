/*
 * Samples, stores and draws ribbons whose two rails are lists of indices into a shared pool of
 * points. A tick reads the new end positions, ages both rails, takes a fresh point for each, then
 * smooths the rails and queues the strip. Reading comes first because an unresolved point falls
 * back on the rail's newest sample. A pool point is in use while its life is not 0, so ageing both
 * keeps and frees points.
 */
#include "port/core/src/game/fxkit/fx_trail.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_spline.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int16_t kNone = -1;

// Ages one rail: every sample moves one place older and takes the trail's life;
// the one pushed past the history is freed.
void age(int16_t* rail, int32_t n, FxTrailPoint* pool, int32_t pool_size, uint8_t life) {
    // Runs from the old end so that no index is lost before it is copied. With n = 8, places 0 to
    // 7 hold samples and place 8 only the index about to be freed.
    for (int32_t k = n; k >= 1; --k) {
        rail[k] = rail[k - 1];
        if (rail[k] >= 0 && rail[k] < pool_size) pool[rail[k]].life = life;
    }
    if (rail[n] >= 0 && rail[n] < pool_size) pool[rail[n]].life = 0;
    rail[n] = kNone;
}

// The given life must not be 0, or the point taken would still count as free. A full pool gives
// kNone, which the readers skip.
int16_t take(FxTrailPoint* pool, int32_t pool_size, uint8_t life, const Vec& position) {
    for (int32_t i = 0; i < pool_size; ++i) {
        FxTrailPoint& p = pool[i];
        if (p.life != 0) continue;
        p.life = life;
        p.life_total = life;
        p.spare = 0;
        p.position = position;
        return static_cast<int16_t>(i);
    }
    return kNone;
}

int32_t gather(const int16_t* rail, int32_t n, const FxTrailPoint* pool, int32_t pool_size, FxSpline* s) {
    s->count = 0;
    s->samples_per_span = kFxSplineSpanSamples;
    // Gaps are closed up, so sample k of the spline need not be place k of the rail; the order
    // stays newest first.
    for (int32_t k = 0; k < n; ++k) {
        if (rail[k] < 0 || rail[k] >= pool_size) continue;
        const Vec& p = pool[rail[k]].position;
        s->x[s->count] = p.x, s->y[s->count] = p.y, s->z[s->count] = p.z;
        ++s->count;
    }
    return s->count;
}

// A rail's newest position, where an unresolved point leaves the rail.
Vec newest(const int16_t* rail, const FxTrailPoint* pool, int32_t pool_size) {
    if (rail[0] >= 0 && rail[0] < pool_size) return pool[rail[0]].position;
    return {0.0f, 0.0f, 0.0f};
}

void sample(const FxTrail& t, const FxTrailPoint* pool, int32_t pool_size, Vec* a, Vec* b) {
    *a = newest(t.rail_a, pool, pool_size);
    *b = newest(t.rail_b, pool, pool_size);
    if (t.mode == kFxTrailThreePoints) {
        Vec p1 = *a, p2 = *a;
        fx_point_query(t.mask, t.point_1, &p1);
        fx_point_query(t.mask, t.point_2, &p2);
        *a = {(p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f, (p1.z + p2.z) * 0.5f};
        fx_point_query(t.mask, t.point_3, b);
    } else {
        fx_point_query(t.mask, t.point_1, a);
        fx_point_query(t.mask, t.point_2, b);
    }
}

Vec along(const Vec& b, const Vec& a, float w) {
    return {b.x + (a.x - b.x) * w, b.y + (a.y - b.y) * w, b.z + (a.z - b.z) * w};
}

void draw(const FxTimelineView& view, const FxTrail& t, const FxSpline& a, const FxSpline& b) {
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd, false);
    fx_tl_prim_texture(&q, t.texture, kFxWrapClamp, kFxWrapClamp);
    q.v[0].colour = q.v[3].colour = t.colour_b;
    q.v[1].colour = q.v[2].colour = t.colour_a;
    const int32_t n = (a.count - 1) * a.samples_per_span;
    // One sample gives n = 0 and no strip. Otherwise v runs from 0 to 1: with n = 5 the step is
    // 0.25 and the last quad spans 0.75 to 1.
    if (n < 2) return;
    const float step = 1.0f / static_cast<float>(n - 1);
    for (int32_t i = 0; i + 1 < n; ++i) {
        const Vec corners[4] = {b.samples[i], along(b.samples[i], a.samples[i], t.width),
                                along(b.samples[i + 1], a.samples[i + 1], t.width), b.samples[i + 1]};
        const float v0 = static_cast<float>(i) * step, v1 = static_cast<float>(i + 1) * step;
        const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) q.v[k].u = us[k], q.v[k].v = vs[k];
        float depth = 0.0f;
        fx_tl_prim_place(&q, corners, view.view, &depth);  // queued wherever it lies
        const int32_t bucket = fx_bucket(depth);
        fx_tl_prim_queue(&q, bucket);
        if (t.flags & kFxTrailTwice) fx_tl_prim_queue(&q, bucket);
    }
}

void step(const FxTimelineView& view, FxTrail& t, FxTrailPoint* pool, int32_t pool_size, FxSplineSum sum) {
    if (t.life == 0) return;
    if (t.delay > 0) {
        --t.delay;
        return;
    }
    --t.life;
    const int32_t n = t.history < kFxTrailHistory ? t.history : kFxTrailHistory;
    Vec a, b;
    sample(t, pool, pool_size, &a, &b);
    age(t.rail_a, n, pool, pool_size, t.life);
    age(t.rail_b, n, pool, pool_size, t.life);
    // At life 0 the ageing above has just freed the points, so no new ones may be taken.
    if (t.life == 0) return;
    t.rail_a[0] = take(pool, pool_size, t.life, a);
    t.rail_b[0] = take(pool, pool_size, t.life, b);
    FxSpline sa, sb;
    // The strip pairs the rails by sample number, so nothing is drawn while a full pool has left
    // one rail shorter.
    if (gather(t.rail_a, n, pool, pool_size, &sa) != gather(t.rail_b, n, pool, pool_size, &sb)) return;
    if (!fx_spline_eval(&sa, sum) || !fx_spline_eval(&sb, sum)) return;
    draw(view, t, sa, sb);
}

}  // namespace

void fx_trail_link(FxTrail* trail, FxTrailPoint* points, uint8_t pool_size) {
    // The pool is not touched: points the rails named before keep their life, with no rail left to
    // age them.
    trail->points = static_cast<int32_t>(reinterpret_cast<uint8_t*>(points) - reinterpret_cast<uint8_t*>(trail));
    trail->pool_size = pool_size;
    for (int16_t& i : trail->rail_a) i = kNone;
    for (int16_t& i : trail->rail_b) i = kNone;
}

void fx_trail_tick(FxTrail* trails, int32_t count, FxSplineSum sum) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    if (count <= 0) return;
    // Later trails' own distance and pool size go unread.
    auto* pool = reinterpret_cast<FxTrailPoint*>(reinterpret_cast<uint8_t*>(&trails[0]) + trails[0].points);
    const int32_t pool_size = trails[0].pool_size;
    for (int32_t i = 0; i < count; ++i) step(view, trails[i], pool, pool_size, sum);
}
