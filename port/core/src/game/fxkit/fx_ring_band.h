#pragma once
// A flat ring band of the part-based special attacks seen face on: quads
// joining point k and k + 1 of an inner outline to the same points of an outer
// one, offsets added to the centre's camera-space position at its depth, the
// first ring in one colour and the second in another. Untextured, additive,
// drawn over everything. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

struct FxRingBand {
    Vec centre;  // world
    int32_t segments;
    const float* x[2];  // per ring, segments + 1 offsets; the last lies on the first
    const float* y[2];
    FxRgba first, second;
    float depth_bias;  // the bucket is (depth - bias) x 4
};

void fx_ring_band_draw(const EffectWorkHeader* header, const FxRingBand& band);
