/*
 * Works out and queues a ring of quads in two steps: fx_ring_points turns the progress into an
 * alpha and two rows of offsets, and fx_ring_draw adds them to the centre once it is in camera
 * space, which keeps the ring facing the screen. Neither moves the progress on; that is left to
 * the caller.
 */
#include "port/core/src/game/fxkit/fx_shock_ring.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kPointTurn = 2048;
constexpr int32_t kBlendAdd = 1;

}  // namespace

void fx_ring_points(const RingParams& params, int32_t counter, const Vec& centre, RingShape* shape) {
    const int64_t start = (counter & 1) != 0 ? params.spin : 0;
    shape->centre = centre;
    const int32_t progress = params.progress;
    // Full up to half way, then falling: at 0x3000 an alpha of 128 becomes (128 * 4096) >> 13 =
    // 64.
    shape->alpha = progress < 0x2000 ? params.full_alpha
                                     : static_cast<uint8_t>((params.full_alpha * (kFull - progress)) >> 13);
    const float r = params.radius * static_cast<float>(progress) / kFullF;
    const float w = params.width * static_cast<float>(progress) / kFullF;
    // The 33rd point lies 32 * 2048 = 0x10000 on, a full turn, so it falls on the first and the
    // draw can read k + 1 without wrapping.
    for (int32_t k = 0; k <= kFxRingSegments; ++k) {
        const int64_t t = start + int64_t{kPointTurn} * k;
        shape->inner_x[k] = fx_sin16(t) * r;
        shape->inner_y[k] = fx_cos16(t) * r;
        shape->outer_x[k] = fx_sin16(t) * (r + w);
        shape->outer_y[k] = fx_cos16(t) * (r + w);
    }
}

void fx_ring_draw(const Mtx m, const RingParams& params, const RingShape& shape) {
    if (params.progress <= 0 || params.progress >= kFull) return;
    Vec c;
    float depth = 0.0f;
    point_view_transform(&shape.centre, m, &c, &depth);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba inner = {params.inner_rgb[0], params.inner_rgb[1], params.inner_rgb[2], 0};
    const FxRgba outer = {params.outer_rgb[0], params.outer_rgb[1], params.outer_rgb[2], shape.alpha};
    // Corners 0 and 1 are the inner edge and 2 and 3 the outer, matching the order of x and y
    // below.
    q.v[0].colour = q.v[1].colour = inner;
    q.v[2].colour = q.v[3].colour = outer;
    const int32_t bucket = fx_bucket(depth) - 1;
    for (int32_t k = 0; k < kFxRingSegments; ++k) {
        const float x[4] = {shape.inner_x[k], shape.inner_x[k + 1], shape.outer_x[k + 1], shape.outer_x[k]};
        const float y[4] = {shape.inner_y[k], shape.inner_y[k + 1], shape.outer_y[k + 1], shape.outer_y[k]};
        for (int n = 0; n < 4; ++n) q.v[n].x = c.x + x[n], q.v[n].y = c.y + y[n], q.v[n].z = c.z;
        fx_host().prim_add(&q, bucket);
    }
}
