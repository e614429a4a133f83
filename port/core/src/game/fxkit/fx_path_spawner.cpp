/*
 * Samples an attachment point into a short history of pooled nodes, fits a spline through them and
 * places copies of the template spray along its first samples. The history holds node indices,
 * newest first, and a node with life 0 is free. Pools are reached by byte distances from the
 * spawner, so it must be linked before it ticks and must not move relative to them. Each live tick
 * shifts the history, frees the oldest node, stores the new position and then lays the sprays.
 */
#include "port/core/src/game/fxkit/fx_path_spawner.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_spline.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr int16_t kNone = -1;

// An x of 0 gives plus or minus a quarter turn, even when y is 0 too, where std::atan2 would give
// 0 for (0, 0).
float aim_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

bool valid(int16_t i, int32_t count) { return i >= 0 && i < count; }

template <typename T>
T* at(FxPathSpawner* s, int32_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(s) + offset);
}

// First free node wins. A full pool gives kNone, which the path later skips as a gap.
int16_t take(FxTrailPoint* nodes, int32_t count, uint8_t life, const Vec& position) {
    for (int32_t i = 0; i < count; ++i) {
        FxTrailPoint& p = nodes[i];
        if (p.life != 0) continue;
        p.life = p.life_total = life;
        p.spare = 0;
        p.position = position;
        return static_cast<int16_t>(i);
    }
    return kNone;
}

// Drops the copy without a word when the spray pool is full.
void place(FxPathSpawner* s, const Vec& here, const Vec& next) {
    FxStreakSpray* sprays = at<FxStreakSpray>(s, s->sprays);
    FxStreakSpray* e = fx_pool_take(sprays, s->spray_count);
    if (e == nullptr) return;
    // The template's distance to the random bytes is measured from the template itself, so it is
    // resolved here and linked anew from the copy's own address.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&s->pattern) + s->pattern.bytes;
    *e = s->pattern;
    fx_streak_spray_link(e, bytes);
    e->pos = here;
    const Vec d = {next.x - here.x, next.y - here.y, next.z - here.z};
    const float h = fx_sqrtf(d.x * d.x + d.z * d.z);
    // Tilt from the vertical, then heading: a step straight up gives a tilt of 0, a level one a
    // quarter turn.
    e->rot = {aim_atan2(h, d.y), aim_atan2(d.x, d.z), 0.0f};
    e->first = fx_rnd_byte();
}

}  // namespace

void fx_path_spawner_link(FxPathSpawner* spawner, FxStreakSpray* sprays, uint8_t spray_count, FxTrailPoint* nodes,
                          uint8_t node_count) {
    auto* base = reinterpret_cast<uint8_t*>(spawner);
    spawner->sprays = static_cast<int32_t>(reinterpret_cast<uint8_t*>(sprays) - base);
    spawner->nodes = static_cast<int32_t>(reinterpret_cast<uint8_t*>(nodes) - base);
    spawner->spray_count = spray_count;
    spawner->node_count = node_count;
    for (int16_t& i : spawner->history) i = kNone;
}

void fx_path_sprays_arm(FxPathSpawner* spawner, const FxPathSprays& v, FxStreakSpray* sprays, uint8_t spray_count,
                        FxTrailPoint* nodes, uint8_t node_count, const uint8_t* random_bytes) {
    FxPathSpawner& s = *spawner;
    // The clearing has to come before both links, which write into this record.
    std::memset(&s, 0, sizeof s);
    s.life = s.life_total = v.life;
    FxStreakSpray& t = s.pattern;
    t.life = t.life_length = v.spray_life;
    t.delay = v.spray_delay;
    t.flags = kFxSprayCompareAlways;
    t.texture = v.texture;
    fx_streak_spray_link(&t, random_bytes);
    t.head_color = v.head_color;
    t.tail_color = v.tail_color;
    t.count = 20;
    t.cell = 11;
    t.lag = v.lag;
    t.length = v.length;
    t.rise = v.rise;
    t.half_width = v.half_width;
    t.width_growth = -0.02f;
    fx_path_spawner_link(&s, sprays, spray_count, nodes, node_count);
    s.history_length = v.history_length;
    s.point = v.point;
    s.copies = 5;
    s.mask = v.mask;
}

void fx_path_spawner_tick(FxPathSpawner* s) {
    if (s->life == 0) return;
    if (s->delay > 0) {
        --s->delay;
        return;
    }
    --s->life;
    FxTrailPoint* nodes = at<FxTrailPoint>(s, s->nodes);
    const int32_t count = s->node_count;
    // The clamp keeps history[n] inside the array, whose last slot serves only the shift.
    const int32_t n = s->history_length < kFxTrailHistory ? s->history_length : kFxTrailHistory;
    // A point that gives no position leaves the path where its newest sample is.
    Vec p = valid(s->history[0], count) ? nodes[s->history[0]].position : Vec{0.0f, 0.0f, 0.0f};
    fx_point_query(s->mask, s->point, &p);
    // Goes from old to new so that no index is overwritten before it is moved. Nodes still held
    // take the spawner's life.
    for (int32_t k = n; k >= 1; --k) {
        s->history[k] = s->history[k - 1];
        if (valid(s->history[k], count)) nodes[s->history[k]].life = s->life;
    }
    // The sample pushed out gives its node back before the new one is taken, so n nodes are enough
    // for one spawner.
    if (valid(s->history[n], count)) nodes[s->history[n]].life = 0;
    s->history[n] = kNone;
    // On the last tick the shift has just written life 0 into the held nodes, so they are free
    // already.
    if (s->life == 0) return;
    s->history[0] = take(nodes, count, s->life, p);

    FxSpline spline;
    spline.count = 0;
    spline.samples_per_span = s->copies;
    for (int32_t k = 0; k < n; ++k) {
        if (!valid(s->history[k], count)) continue;
        const Vec& q = nodes[s->history[k]].position;
        spline.x[spline.count] = q.x, spline.y[spline.count] = q.y, spline.z[spline.count] = q.z;
        ++spline.count;
    }
    if (!fx_spline_eval(&spline, FxSplineSum::left_to_right)) return;
    if (s->copies == 0 || s->spray_count == 0) return;
    // Five copies read samples 0 to 5, the one after each copy giving its direction.
    for (int32_t j = 0; j < s->copies; ++j) place(s, spline.samples[j], spline.samples[j + 1]);
}
