/*
 * Draws streaks and beams as four fins crossed around a line. All three ticks share the same life
 * and delay step and the same fin geometry, and differ in where the two ends come from: an
 * attachment point asked for anew each tick, one target given by the caller, or two stored
 * positions. A streak first moves its head towards the target, and the fins then span from the
 * returned tail to the new head. The life is lowered before any of this, so the last drawn tick
 * sees life 0.
 */
#include "port/core/src/game/fxkit/fx_cross_streaks.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kStreakTexture = 2;
constexpr uint8_t kFadeLife = 3;
constexpr int kFins = 4;

// The four fins from `tail` to `head` in world space, each (axis at the tail,
// axis at the head, rim at the head, rim at the tail).
void fins_of(const Vec& tail, const Vec& head, float w, Vec fins[kFins][4]) {
    const Vec d = {head.x - tail.x, head.y - tail.y, head.z - tail.z};
    const float len = vec_mag(&d);
    // The first angle tips local y away from the vertical and the second turns it to the heading:
    // a span straight up tips by 0, a level one by a quarter turn.
    const Vec aim = {fx_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), fx_atan2(d.x, d.z), 0.0f};
    Mtx frame;
    mtx_euler_rotation(frame, &aim);
    mtx_translate_by(frame, &tail);
    // One rim offset per quarter turn; two opposite fins together make a strip 2 * w wide.
    const Vec rims[kFins] = {{-w, 0.0f, 0.0f}, {0.0f, 0.0f, -w}, {w, 0.0f, 0.0f}, {0.0f, 0.0f, w}};
    Vec axis_tail, axis_head;
    const Vec origin = {0.0f, 0.0f, 0.0f}, up = {0.0f, len, 0.0f};
    mtx_mult_vec(frame, &origin, &axis_tail);
    mtx_mult_vec(frame, &up, &axis_head);
    for (int f = 0; f < kFins; ++f) {
        const Vec& r = rims[f];
        const Vec r_head_local = {r.x, len, r.z};
        // Axis corners come first and rim corners last, matching the callers, which colour corners
        // 0 and 1 as axis and 2 and 3 as rim.
        fins[f][0] = axis_tail;
        fins[f][1] = axis_head;
        mtx_mult_vec(frame, &r_head_local, &fins[f][2]);
        mtx_mult_vec(frame, &r, &fins[f][3]);
    }
}

// Every fin queued whatever its depth.
void queue_fins(const FxTimelineView& view, void* prim, const Vec fins[kFins][4]) {
    for (int f = 0; f < kFins; ++f) {
        float depth = 0.0f;
        fx_tl_prim_place(prim, fins[f], view.view, &depth);
        fx_tl_prim_queue(prim, fx_bucket(depth));
    }
}

struct StreakLook {
    uint8_t life;
    uint8_t flags;
    float width;
    FxRgba rim, axis;
};

void draw_streak(const FxTimelineView& view, const StreakLook& s, uint32_t texture, const Vec& tail, const Vec& head) {
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd, true);
    FxRgba axis = s.axis, rim = s.rim;
    if (s.life <= kFadeLife && !(s.flags & kFxStreakNoFade)) {
        // Life 3 turns an alpha of 255 into 3 * 63 = 189, and life 0 gives 0.
        axis.a = static_cast<uint8_t>(s.life * (axis.a >> 2));
        rim.a = static_cast<uint8_t>(s.life * (rim.a >> 2));
    }
    q.v[0].colour = q.v[1].colour = axis;
    q.v[2].colour = q.v[3].colour = rim;
    fx_tl_prim_texture(&q, texture, kFxWrapMirror, kFxWrapMirror);
    // With mirrored wrapping the texture runs forward and then back along the length, while v
    // falls from 1 on the axis to 0 at the rim.
    const float uv[4][2] = {{0.0f, 1.0f}, {2.0f, 1.0f}, {2.0f, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) q.v[i].u = uv[i][0], q.v[i].v = uv[i][1];
    Vec fins[kFins][4];
    fins_of(tail, head, s.width, fins);
    queue_fins(view, &q, fins);
}

// A life-head step; true when the record lives this tick.
template <typename Record>
bool live(Record& r) {
    if (r.life == 0) return false;
    if (r.delay > 0) {
        --r.delay;
        return false;
    }
    --r.life;
    return true;
}

// The head moves a 1 / life share of the way left to `target`, onto it on the
// last tick; the tail is where it stood, or two steps further back.
template <typename Streak>
Vec home_in(Streak& s, const Vec& target) {
    Vec tail = s.head;
    // Also keeps a zero life out of the division below.
    if (s.life == 0) {
        s.head = target;
        return tail;
    }
    const float l = static_cast<float>(s.life);
    // Dividing by the life left gives equal steps towards a target that stands still: 12 units
    // away at life 3, the head moves 4, 4 and 4. A target that moves is followed, since the share
    // is worked out afresh each tick.
    const Vec step = {(target.x - s.head.x) / l, (target.y - s.head.y) / l, (target.z - s.head.z) / l};
    s.head.x += step.x, s.head.y += step.y, s.head.z += step.z;
    // The drawn span is then three steps long, two behind the old head and one ahead of it.
    if (s.flags & kFxStreakLongTail) tail = {tail.x - 2.0f * step.x, tail.y - 2.0f * step.y, tail.z - 2.0f * step.z};
    return tail;
}

template <typename Streak>
StreakLook look_of(const Streak& s) {
    return {s.life, s.flags, s.width, s.rim, s.axis};
}

}  // namespace

void fx_cross_streaks_tick(FxCrossStreak* streaks, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    const uint32_t texture = fx_host().texture_lookup(kStreakTexture);
    for (int32_t i = 0; i < count; ++i) {
        FxCrossStreak& s = streaks[i];
        if (!live(s)) continue;
        // A point that gives no position keeps the head where it is for this tick.
        Vec target = s.head;
        fx_point_query(s.point_mask, static_cast<int32_t>(s.point), &target);
        const Vec tail = home_in(s, target);
        draw_streak(view, look_of(s), texture, tail, s.head);
    }
}

void fx_cross_streaks_to_tick(FxCrossStreakTo* streaks, int32_t count, const Vec& target) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    const uint32_t texture = fx_host().texture_lookup(kStreakTexture);
    for (int32_t i = 0; i < count; ++i) {
        FxCrossStreakTo& s = streaks[i];
        if (!live(s)) continue;
        const Vec tail = home_in(s, target);
        draw_streak(view, look_of(s), texture, tail, s.head);
    }
}

void fx_cross_beams_tick(FxCrossBeam* beams, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxCrossBeam& b = beams[i];
        if (!live(b)) continue;
        FxQuadColours q;
        fx_tl_prim_begin(&q, sizeof q, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd, true);
        // Beams take their stored colours unchanged to the last tick, without the fade that
        // streaks get, and their ends are not moved here.
        q.v[0].colour = q.v[1].colour = b.axis;
        q.v[2].colour = q.v[3].colour = b.rim;
        Vec fins[kFins][4];
        fins_of(b.from, b.to, b.width, fins);
        queue_fins(view, &q, fins);
    }
}
