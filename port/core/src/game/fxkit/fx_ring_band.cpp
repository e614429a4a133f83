#include "port/core/src/game/fxkit/fx_ring_band.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr int32_t kBlendAdd = 1;

void put(FxQuadColours* q, int32_t v, const Vec& c, float x, float y, const FxRgba& colour) {
    q->v[v].colour = colour;
    q->v[v].x = c.x + x, q->v[v].y = c.y + y, q->v[v].z = c.z;
}

}  // namespace

void fx_ring_band_draw(const EffectWorkHeader* h, const FxRingBand& b) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&b.centre, h->view, &c, &depth);
    const int32_t bucket = fx_bucket(depth, b.depth_bias);
    for (int32_t k = 0; k < b.segments; ++k) {
        put(&q, 0, c, b.x[0][k], b.y[0][k], b.first);
        put(&q, 1, c, b.x[0][k + 1], b.y[0][k + 1], b.first);
        put(&q, 2, c, b.x[1][k + 1], b.y[1][k + 1], b.second);
        put(&q, 3, c, b.x[1][k], b.y[1][k], b.second);
        fx_host().prim_add(&q, bucket);
    }
}
