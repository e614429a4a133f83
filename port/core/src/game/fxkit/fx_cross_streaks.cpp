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

void draw(const FxTimelineView& view, const FxCrossStreak& s, uint32_t texture, const Vec& tail) {
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd, true);
    FxRgba axis = s.axis, rim = s.rim;
    if (s.life <= kFadeLife && !(s.flags & kFxStreakNoFade)) {
        axis.a = static_cast<uint8_t>(s.life * (axis.a >> 2));
        rim.a = static_cast<uint8_t>(s.life * (rim.a >> 2));
    }
    q.v[0].colour = q.v[1].colour = axis;
    q.v[2].colour = q.v[3].colour = rim;
    fx_tl_prim_texture(&q, texture, kFxWrapMirror, kFxWrapMirror);
    const float uv[4][2] = {{0.0f, 1.0f}, {2.0f, 1.0f}, {2.0f, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) q.v[i].u = uv[i][0], q.v[i].v = uv[i][1];

    const Vec d = {s.head.x - tail.x, s.head.y - tail.y, s.head.z - tail.z};
    const float len = vec_mag(&d);
    const Vec aim = {fx_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), fx_atan2(d.x, d.z), 0.0f};
    Mtx frame;
    mtx_euler_rotation(frame, &aim);
    mtx_translate_by(frame, &tail);
    const float w = s.width;
    const Vec rims[4] = {{-w, 0.0f, 0.0f}, {0.0f, 0.0f, -w}, {w, 0.0f, 0.0f}, {0.0f, 0.0f, w}};
    Vec axis_tail, axis_head;
    const Vec origin = {0.0f, 0.0f, 0.0f}, up = {0.0f, len, 0.0f};
    mtx_mult_vec(frame, &origin, &axis_tail);
    mtx_mult_vec(frame, &up, &axis_head);
    for (const Vec& r : rims) {
        const Vec r_head_local = {r.x, len, r.z};
        Vec quad[4];
        quad[0] = axis_tail;
        quad[1] = axis_head;
        mtx_mult_vec(frame, &r_head_local, &quad[2]);
        mtx_mult_vec(frame, &r, &quad[3]);
        float depth = 0.0f;
        fx_tl_prim_place(&q, quad, view.view, &depth);
        // Queued whatever its depth.
        fx_tl_prim_queue(&q, fx_bucket(depth));
    }
}

}  // namespace

void fx_cross_streaks_tick(FxCrossStreak* streaks, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    const uint32_t texture = fx_host().texture_lookup(kStreakTexture);
    for (int32_t i = 0; i < count; ++i) {
        FxCrossStreak& s = streaks[i];
        if (s.life == 0) continue;
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        --s.life;
        // A point that gives no position keeps the head where it is for this tick.
        Vec target = s.head;
        fx_point_query(s.point_mask, static_cast<int32_t>(s.point), &target);
        Vec tail = s.head;
        if (s.life == 0) {
            s.head = target;
        } else {
            const float l = static_cast<float>(s.life);
            const Vec step = {(target.x - s.head.x) / l, (target.y - s.head.y) / l, (target.z - s.head.z) / l};
            s.head.x += step.x, s.head.y += step.y, s.head.z += step.z;
            if (s.flags & kFxStreakLongTail) tail = {tail.x - 2.0f * step.x, tail.y - 2.0f * step.y, tail.z - 2.0f * step.z};
        }
        draw(view, s, texture, tail);
    }
}
