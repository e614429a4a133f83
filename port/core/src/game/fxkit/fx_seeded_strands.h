#pragma once
// The seeded directions of the streaks and strands of the special attacks'
// auras and vortices, and the strands drawn as thin textured beams. Main
// thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

// An element's direction from its index n and its restarts w, taken as whole
// numbers: a base polar angle kept off the poles, an azimuth and a wobble base
// (16-bit angles, not yet wrapped).
struct FxSeed {
    int64_t polar, azimuth, wobble;
};
FxSeed fx_seed(int32_t wraps, int32_t index);

// A strand point's offset at ramp t (0..0x4000) and radius r; odd strands
// wobble the other way.
Vec fx_strand_offset(const FxSeed& seed, bool odd, int32_t t, float r);
// A strand's alpha from its progress: full until 0x3000, then down to 0 at 0x4000.
uint8_t fx_strand_alpha(int32_t progress, uint8_t full);

// Strands of `points` points each, segment by segment, as camera-facing beams
// of one texture (repeating every four segments) seen through `view`.
struct FxStrandSet {
    const Vec* points;       // strands x points_each
    const uint8_t* alphas;   // one per strand
    int32_t strands, points_each;
    FxRgba colour;           // alpha taken from `alphas`
    float width;
    uint32_t tex;
};
void fx_strands_draw(const FxStrandSet& set, const Mtx view);
