/*
 * Draws a flat band as a strip of quads between two outlines around a centre; the second overload
 * wraps a fixed 32-segment outline into the general view and passes it on.
 */
#include "port/core/src/game/fxkit/fx_ring_band.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr int32_t kBlendAdd = 1;
constexpr int32_t kFull = 0x4000;  // a whole life in progress units

// The offsets are added after the view transform and z is the centre's, so the band faces the
// camera whatever the view.
void put(FxQuadColours* q, int32_t v, const Vec& c, float x, float y, const FxRgba& colour) {
    q->v[v].colour = colour;
    q->v[v].x = c.x + x, q->v[v].y = c.y + y, q->v[v].z = c.z;
}

}  // namespace

void fx_ring_band_draw(const EffectWorkHeader* h, const FxRingBandView& b) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&b.centre, h->view, &c, &depth);
    int32_t bucket = fx_bucket(depth, b.depth_bias);
    // The subtraction is done in 64 bits before the wrap. Zero skips both and keeps the bucket as
    // computed.
    if (b.nearer_buckets != 0) bucket = fx_angle(int64_t{bucket} - b.nearer_buckets);
    // Each quad reads point k + 1, so the outlines need one point more than there are segments.
    // All quads share the centre's bucket.
    for (int32_t k = 0; k < b.segments; ++k) {
        put(&q, 0, c, b.x[0][k], b.y[0][k], b.first);
        put(&q, 1, c, b.x[0][k + 1], b.y[0][k + 1], b.first);
        put(&q, 2, c, b.x[1][k + 1], b.y[1][k + 1], b.second);
        put(&q, 3, c, b.x[1][k], b.y[1][k], b.second);
        fx_host().prim_add(&q, bucket);
    }
}

void fx_ring_band_draw(const EffectWorkHeader* h, int32_t progress, const uint8_t edge_rgb[3],
                       const uint8_t band_rgb[3], const FxRingBandPoints& band) {
    if (progress < 1 || progress > kFull - 1) return;
    // The view only points into band, which therefore has to outlive the draw call below.
    const FxRingBandView view = {band.centre,
                                 kFxRingPoints - 1,
                                 {band.first_x, band.second_x},
                                 {band.first_y, band.second_y},
                                 {edge_rgb[0], edge_rgb[1], edge_rgb[2], 0},
                                 {band_rgb[0], band_rgb[1], band_rgb[2], band.alpha},
                                 0.0f,
                                 1};
    fx_ring_band_draw(h, view);
}
