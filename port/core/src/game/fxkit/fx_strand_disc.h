#pragma once
// What the aura and the vortex of the special attacks share: the seeded
// directions of their streaks and strands, the strands drawn as thin textured
// beams, and the camera-facing glow disc of a fan and a fading band whose
// rings flicker on odd counts. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxDiscPoints = 13;
inline constexpr int32_t kFxDiscSegments = 12;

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

// The glow disc's two rings about the origin: inner radius `grow` x radius /
// 0x4000, outer `outer_scale` times that; on odd counts turned by
// `flicker_angle` with both radii (the outer one twice) scaled by `flicker_scale`.
struct FxDiscLook {
    float radius, outer_scale;
    int32_t flicker_angle;
    float flicker_scale;
    FxRgba centre_colour, rim_colour;
};
struct FxDiscRings {
    float outer_base;  // the outer radius before its second flicker
    float x[2][kFxDiscPoints], y[2][kFxDiscPoints];
};
void fx_disc_rings_build(const FxDiscLook& look, int32_t grow, int32_t count, FxDiscRings* out);
// The fan and the band about camera-space centre `c`, facing the camera, into `bucket`.
void fx_disc_draw(const FxDiscLook& look, const FxDiscRings& rings, const Vec& c, int32_t bucket);
