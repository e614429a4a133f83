/*
 * Computes the two rings of a glow disc and queues the disc and its halo as coloured quads. The
 * point functions fill a DiscShape in one of three ways, and the draw function reads only that
 * shape, the centre and the colours.
 */
#include "port/core/src/game/fxkit/fx_glow_disc.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr int32_t kPointTurn = 4096;
constexpr int32_t kBlendAdd = 1;

}  // namespace

// Seventeen points at a sixteenth of a turn each, so the last repeats the first and closes the
// ring. The segments field is left as it was: a shape used before with fewer segments would be
// drawn with only that many.
void fx_disc_points(DiscShape* shape, int64_t offset, float inner, float outer, float scale) {
    for (int32_t j = 0; j <= kFxDiscSegments; ++j) {
        const int64_t t = offset + int64_t{kPointTurn} * j;
        shape->inner_x[j] = fx_sin16(t) * inner * scale;
        shape->inner_y[j] = fx_cos16(t) * inner * scale;
        shape->outer_x[j] = fx_sin16(t) * outer * scale;
        shape->outer_y[j] = fx_cos16(t) * outer * scale;
    }
}

float fx_glow_circles(DiscShape* shape, int64_t shift, float r0, float ratio, float flicker, int32_t segments) {
    const float outer = r0 * ratio;
    const float r1 = outer * flicker;
    // Rounded down to even, 7 to 6 for example, because the disc's quads span two segments each.
    shape->segments = segments > 0 && segments < kFxDiscSegments ? segments & ~1 : kFxDiscSegments;
    for (int32_t i = 0; i <= shape->segments; ++i) {
        const int64_t t = shift + int64_t{0x10000} * i / shape->segments;
        shape->inner_x[i] = fx_sin16(t) * r0, shape->inner_y[i] = fx_cos16(t) * r0;
        shape->outer_x[i] = fx_sin16(t) * r1, shape->outer_y[i] = fx_cos16(t) * r1;
    }
    return outer;
}

float fx_flicker_circles(DiscShape* shape, int32_t count, int32_t level, float radius, float ratio, int32_t odd_turn,
                         float odd_scale, int32_t segments) {
    const bool odd = (count & 1) != 0;
    const float f = odd ? odd_scale : 1.0f;
    // With level 8192, radius 10, ratio 2 and odd_scale 0.9, an odd count gives an inner radius of
    // 4.5, an outer one of 8.1 and a return value of 9; an even count gives 5, 10 and 10.
    const float inner = static_cast<float>(level) * radius / 16384.0f * f;
    return fx_glow_circles(shape, odd ? odd_turn : 0, inner, ratio, f, segments);
}

void fx_glow_disc_draw(const Vec& c, int32_t bucket, FxRgba centre_colour, FxRgba edge, FxRgba halo_edge,
                       const DiscShape& shape) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    auto corner = [&](int n, float x, float y, FxRgba colour) {
        q.v[n].colour = colour;
        q.v[n].x = c.x + x, q.v[n].y = c.y + y, q.v[n].z = c.z;
    };
    const int32_t segments = shape.segments > 0 && shape.segments < kFxDiscSegments ? shape.segments : kFxDiscSegments;
    // Each quad is the centre and three neighbouring rim points, so 16 segments take 8 quads. The
    // halo below takes one quad per segment.
    for (int32_t m = 0; m < segments / 2; ++m) {
        corner(0, 0.0f, 0.0f, centre_colour);
        for (int n = 1; n < 4; ++n) corner(n, shape.inner_x[2 * m + n - 1], shape.inner_y[2 * m + n - 1], edge);
        fx_host().prim_add(&q, bucket);
    }
    for (int32_t k = 0; k < segments; ++k) {
        corner(0, shape.inner_x[k], shape.inner_y[k], edge);
        corner(1, shape.inner_x[k + 1], shape.inner_y[k + 1], edge);
        corner(2, shape.outer_x[k + 1], shape.outer_y[k + 1], halo_edge);
        corner(3, shape.outer_x[k], shape.outer_y[k], halo_edge);
        fx_host().prim_add(&q, bucket);
    }
}
