/*
 * Ages a pool of cylinders and builds each wall from quads strung round a circle. For each live
 * record past its delay, the tick lowers the life, takes the age as life0 less life, and gives
 * draw the height that height_of works out from it. Only life and delay change in the record;
 * height, fade and texture scroll are derived anew each tick, so life0 must hold the starting
 * life.
 */
#include "port/core/src/game/fxkit/fx_cylinders.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMaxSegments = 9;
constexpr float kQuarterDegrees = 90.0f;
constexpr uint8_t kFadeLife = 7;
constexpr uint32_t kWrapRepeat = 1;

// Grows for `rise` ticks, then shrinks with the remaining life. A cylinder that
// rises for its whole life has nothing left to shrink by on its last tick: 0.
float height_of(const FxCylinder& c, int32_t elapsed) {
    // With rise 10, rate 2 and life0 30, the height is 18 at age 9, peaks at 20 at age 10 and then
    // loses 1 a tick until it is 0 at age 30.
    const float rise = static_cast<float>(c.rise);
    if (elapsed < c.rise) return static_cast<float>(elapsed) * c.height_rate;
    return fx_div(rise * c.height_rate, static_cast<float>(c.life0 - c.rise)) * static_cast<float>(c.life);
}

FxRgba faded(FxRgba colour, const FxCylinder& c) {
    // From life 7 down, alpha is life times an eighth of itself: 128 gives 112 at life 7, 16 at
    // life 1 and 0 at life 0.
    if (!(c.flags & kFxCylinderNoFade) && c.life <= kFadeLife) colour.a = static_cast<uint8_t>((colour.a >> 3) * c.life);
    return colour;
}

void draw(const FxTimelineView& view, const FxCylinder& c, float height, int32_t elapsed) {
    // Has to come before the step below, which divides by the segment count.
    if (c.segments == 0) return;
    Mtx mv;
    fx_tl_euler(view, c.rotation, c.position, mv);
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd,
                     (c.flags & kFxCylinderCompareAlways) != 0);
    fx_tl_prim_texture(&q, c.texture, kWrapRepeat, kWrapRepeat);
    q.v[0].colour = q.v[1].colour = faded(c.bottom, c);
    q.v[2].colour = q.v[3].colour = faded(c.top, c);

    // At most 9 segments a quarter, so 36 quads. With 2 segments there are 8 quads of 45 degrees,
    // and the last one ends at 360, closing the wall.
    const int32_t n = c.segments < kMaxSegments ? c.segments : kMaxSegments;
    const int32_t quads = 4 * n;
    const float step = kQuarterDegrees / static_cast<float>(n);
    const float du = c.u_span / static_cast<float>(quads);
    // The offset grows with age and can leave the 0 to 1 range, which is why the texture is set to
    // repeat.
    const float s = static_cast<float>(elapsed) * c.scroll;
    Vec bottom = {c.radius, 0.0f, 0.0f}, top = {c.radius, height, 0.0f};
    for (int32_t i = 0; i < quads; ++i) {
        const float a = fx_radians(static_cast<float>(i + 1) * step);
        const float x = c.radius * fx_dcos(a), z = c.radius * fx_dsin(a);
        const Vec next_bottom = {x, 0.0f, z}, next_top = {x, height, z};
        const Vec corners[4] = {bottom, next_bottom, next_top, top};
        const float u0 = static_cast<float>(i) * du + s, u1 = static_cast<float>(i + 1) * du + s;
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        for (int k = 0; k < 4; ++k) q.v[k].u = us[k], q.v[k].v = vs[k];
        // Queued whether or not it lies in front of the camera.
        float depth = 0.0f;
        fx_tl_prim_place(&q, corners, mv, &depth);
        fx_tl_prim_queue(&q, fx_bucket(depth));
        // The next quad starts on this one's far edge, so neighbours share the same corners and
        // leave no gap.
        bottom = next_bottom, top = next_top;
    }
}

}  // namespace

void fx_cylinder_pool_tick(FxCylinder* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxCylinder& c = pool[i];
        if (c.life == 0) continue;
        if (c.delay > 0) {
            --c.delay;
            continue;
        }
        --c.life;
        const int32_t elapsed = static_cast<int32_t>(c.life0) - c.life;
        draw(view, c, height_of(c, elapsed), elapsed);
    }
}
