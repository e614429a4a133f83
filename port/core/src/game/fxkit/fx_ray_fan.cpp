/*
 * Projects the centre once, then projects each end, spans a beam quad between the two and queues
 * it, reusing one quad whose corner colours are set before the loop.
 */
#include "port/core/src/game/fxkit/fx_ray_fan.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kBlendAdd = 1;

}  // namespace

void fx_ray_fan_draw(const Mtx m, uint32_t tex, const FxRayFan& fan) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    Vec p0;
    float pair[2] = {0.0f, 0.0f};
    point_view_transform(fan.centre, m, &p0, &pair[0]);
    const FxRgba near = {fan.near_rgb[0], fan.near_rgb[1], fan.near_rgb[2], fan.alpha};
    const FxRgba far = {fan.far_rgb[0], fan.far_rgb[1], fan.far_rgb[2], 0};
    q.v[0].colour = q.v[1].colour = near;
    q.v[2].colour = q.v[3].colour = far;
    for (int32_t i = 0; i < fan.count; ++i) {
        Vec p1;
        point_view_transform(&fan.ends[i], m, &p1, &pair[1]);
        Vec corners[4];
        fx_beam_quad(corners, p0, p1, pair, fan.width_in, fan.width_out);
        for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        // `pair[0]` is loaded from the centre before the loop and not reloaded per ray, so the
        // running depth carries over and the order of the ends can affect the buckets.
        fx_host().prim_add(&q, fx_bucket(fan.fixed_depth != nullptr ? *fan.fixed_depth : pair[0]));
    }
}
