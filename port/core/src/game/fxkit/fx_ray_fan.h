#pragma once
// The ray fan: textured rays from one point to each of a set of ends, each a
// beam quad that fades from the centre's colour to clear at its end. A missing
// texture leaves the rays without one; they are queued all the same. Main
// thread only.
#include <cstdint>

#include "platform/gx/gx.h"

struct FxRayFan {
    const Vec* centre;
    const Vec* ends;
    int32_t count;
    float width_in, width_out;  // full widths at the centre and at the ends
    const uint8_t* near_rgb;
    const uint8_t* far_rgb;
    uint8_t alpha;
    // Null: each ray's bucket is the nearest depth of the centre and the ends
    // drawn so far; else every ray goes into the bucket of this depth.
    const float* fixed_depth;
};

// Draws the fan, its points placed by `m`, with the texture of `tex`.
void fx_ray_fan_draw(const Mtx m, uint32_t tex, const FxRayFan& fan);
