#pragma once
// The glow disc: a disc of 16 segments (or fewer, an even number) shaded from
// its centre to its edge, with a halo band around it that fades out, in the
// screen plane about a camera-space centre. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxDiscSegments = 16;

// Point j at angle j x 4096 plus the caller's offset: the inner ring at the
// disc's radius, the outer at the halo's.
struct DiscShape {
    float inner_x[kFxDiscSegments + 1], outer_x[kFxDiscSegments + 1];
    float inner_y[kFxDiscSegments + 1], outer_y[kFxDiscSegments + 1];
    int32_t segments = kFxDiscSegments;
};

// The rings at `offset` with radii `inner` and `outer`, both times `scale`.
void fx_disc_points(DiscShape* shape, int64_t offset, float inner, float outer, float scale);
// Circles of a disc that flickers: the inner at r0, the outer at r0 x ratio
// x flicker (the flicker counts twice for the outer one), point i at
// trunc(i x 0x10000 / segments) past `shift`; the outer radius before the flicker.
float fx_glow_circles(DiscShape* shape, int64_t shift, float r0, float ratio, float flicker,
                      int32_t segments = kFxDiscSegments);
// The disc of a special attack's aura that flickers on odd counts: inner radius
// level x radius / 0x4000, on odd counts turned by `odd_turn` and scaled by
// `odd_scale` (the outer one twice); the outer radius before its flicker.
float fx_flicker_circles(DiscShape* shape, int32_t count, int32_t level, float radius, float ratio, int32_t odd_turn,
                         float odd_scale, int32_t segments);
// The disc and its halo about the camera-space `centre` into `bucket`; the
// halo fades from `edge` to `halo_edge`.
void fx_glow_disc_draw(const Vec& centre, int32_t bucket, FxRgba centre_colour, FxRgba edge, FxRgba halo_edge,
                       const DiscShape& shape);
