/*
 * Draws each live cone record as one closed band of additive textured quads between two rings. A
 * tick first spends the record's delay, one a tick with nothing drawn, then takes one off its life
 * and hands it to the draw step, which therefore sees the life already lowered. Drawing builds a
 * frame from the anchor point and the axis, settles the two radii, then refills a single quad
 * around the circle.
 */
#include "port/core/src/game/fxkit/fx_cone_bands.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMaxSegments = 9;
constexpr int32_t kEnvelopeTicks = 4;
constexpr float kQuarterDegrees = 90.0f;
constexpr uint32_t kWrapRepeat = 1;

void draw(const FxTimelineView& view, const FxConeBand& c) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_point_query(c.mask, c.point_a, &p);
    Vec axis = c.axis;
    if (!(c.flags & kFxConeStoredAxis)) {
        Vec b = {0.0f, 0.0f, 0.0f};
        fx_point_query(c.mask, c.point_b, &b);
        axis = {b.x - p.x, b.y - p.y, b.z - p.z};
    }
    Mtx mv;
    fx_tl_euler(view, fx_aim_up_axis(axis), p, mv);

    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd, false);
    // Corners 0 and 1 lie on ring A, corners 2 and 3 on ring B, so the colour runs along the axis.
    q.v[0].colour = q.v[1].colour = c.colour_a;
    q.v[2].colour = q.v[3].colour = c.colour_b;
    fx_tl_prim_texture(&q, c.texture, kWrapRepeat, kWrapRepeat);

    const float v = (c.life & 1) ? 0.0f : c.scroll;
    float ra = c.radius_a, rb = c.radius_b;
    if (c.flags & kFxConeEnvelope) {
        const int32_t age = c.life0 - c.life;
        if (age < kEnvelopeTicks) {
            const float k = static_cast<float>(age) / static_cast<float>(kEnvelopeTicks);
            ra *= k, rb *= k;
        }
        // Tested second and worked from the stored radii, so closing replaces opening when a short
        // life puts a tick in both. Life 1 leaves a quarter of each radius; life 0, the last drawn
        // tick, leaves none.
        if (c.life < kEnvelopeTicks) {
            const float k = static_cast<float>(c.life) / static_cast<float>(kEnvelopeTicks);
            ra = c.radius_a * k, rb = c.radius_b * k;
        }
    }
    const int32_t n = c.segments < kMaxSegments ? c.segments : kMaxSegments;
    // Leaves before the division below. Nine segments would give steps of 10 degrees and 36 quads.
    if (n == 0) return;
    const float step = kQuarterDegrees / static_cast<float>(n);
    Vec a0 = {ra, 0.0f, 0.0f}, b0 = {rb, c.height, 0.0f};
    for (int32_t j = 1; j <= 4 * n; ++j) {
        const float angle = fx_radians(static_cast<float>(j) * step);
        const float cs = fx_dcos(angle), sn = fx_dsin(angle);
        const Vec a = {cs * ra, 0.0f, sn * ra}, b = {cs * rb, c.height, sn * rb};
        const Vec corners[4] = {a0, a, b, b0};
        const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {v + 1.0f, v + 1.0f, v, v};
        for (int i = 0; i < 4; ++i) q.v[i].u = us[i], q.v[i].v = vs[i];
        // Queued whatever the transform answers: a band crossing the camera keeps its quads.
        float depth = 0.0f;
        fx_tl_prim_place(&q, corners, mv, &depth);
        fx_tl_prim_queue(&q, fx_bucket(depth));
        if (c.flags & kFxConeTwice) fx_tl_prim_queue(&q, fx_bucket(depth));
        a0 = a, b0 = b;
    }
}

}  // namespace

void fx_cone_bands_tick(FxConeBand* cones, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxConeBand& c = cones[i];
        if (c.life == 0) continue;
        if (c.delay > 0) {
            --c.delay;
            continue;
        }
        --c.life;
        draw(view, c);
    }
}
