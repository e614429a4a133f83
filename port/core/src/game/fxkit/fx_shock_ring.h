#pragma once
// The shock ring: a flat annulus of 32 segments in the screen plane about a
// point that widens and fades with its progress, clear at its inner edge and
// coloured at its outer edge. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr int32_t kFxRingSegments = 32;

struct RingParams {
    float radius;  // full inner radius
    float width;   // full band width
    uint8_t outer_rgb[3];
    uint8_t inner_rgb[3];
    uint8_t full_alpha;
    uint8_t pad;
    int32_t spin;      // start angle on odd counts
    int32_t progress;  // 0..0x4000
};

struct RingShape {
    Vec centre;
    float inner_x[kFxRingSegments + 1], outer_x[kFxRingSegments + 1];
    float inner_y[kFxRingSegments + 1], outer_y[kFxRingSegments + 1];
    uint8_t alpha;
};

void fx_ring_points(const RingParams& params, int32_t counter, const Vec& centre, RingShape* shape);
// Draws the ring about its centre as `m` places it (nothing unless
// 0 < progress < 0x4000), one bucket nearer than the centre.
void fx_ring_draw(const Mtx m, const RingParams& params, const RingShape& shape);
