#pragma once
// A flat ring band of the part-based special attacks seen face on: quads
// joining point k and k + 1 of an inner outline to the same points of an outer
// one, offsets added to the centre's camera-space position at its depth, the
// first ring in one colour and the second in another. Untextured, additive,
// drawn over everything. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

struct FxRingBandView {
    Vec centre;  // world
    int32_t segments;
    const float* x[2];  // per ring, segments + 1 offsets; the last lies on the first
    const float* y[2];
    FxRgba first, second;
    float depth_bias;           // the bucket is (depth - bias) x 4
    int32_t nearer_buckets = 0;  // then that many buckets nearer, the bucket wrapped as an angle
};

void fx_ring_band_draw(const EffectWorkHeader* header, const FxRingBandView& band);

// The contiguous outline a surge or tendril module lays out every tick: a
// closed ring of 32 segments each side, and the band's opacity.
inline constexpr int32_t kFxRingPoints = 33;
struct FxRingBandPoints {
    Vec centre;  // world
    float first_x[kFxRingPoints], second_x[kFxRingPoints];
    float first_y[kFxRingPoints], second_y[kFxRingPoints];
    uint8_t alpha;
};

// Draws `band` while 0 < progress < 0x4000: the first ring's edge of
// `edge_rgb` at opacity 0, the second's of `band_rgb` at the band's alpha, one
// bucket nearer than the centre.
void fx_ring_band_draw(const EffectWorkHeader* header, int32_t progress, const uint8_t edge_rgb[3],
                       const uint8_t band_rgb[3], const FxRingBandPoints& band);
