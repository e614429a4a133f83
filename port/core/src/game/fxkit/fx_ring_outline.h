#pragma once
// The outline of a camera-facing pair of concentric rings of the part-based
// special attacks: 16 segments per ring as x and y offsets from the centre's
// camera-space position, laid out once a tick for a disc or band draw. On odd
// ticks the outline turns by the part's twist (and may grow), so it shimmers.
// The radii, centre and alphas of each shape that uses it are derived here too.
// Main thread only.
#include <cstdint>

#include "game/sbl/mtx.h"

inline constexpr int32_t kFxOutlineRings = 2;
// Point 16 lies on point 0, so a draw makes 16 quads without wrapping.
inline constexpr int32_t kFxOutlinePoints = 17;

struct FxRingOutline {
    float x[kFxOutlineRings][kFxOutlinePoints];
    float y[kFxOutlineRings][kFxOutlinePoints];
};

// A tick's turn and scale: the twist and the odd-tick scale on odd ticks, none on even ones.
struct FxOutlineTwist {
    int32_t angle;
    float scale;
};
FxOutlineTwist fx_outline_twist(int32_t tick, int32_t twist_angle, float odd_scale);

// Ring k's points at `angle` + i x 1/16 turn, radius `radius`[k].
void fx_ring_outline_fill(int32_t angle, const float radius[kFxOutlineRings], FxRingOutline* out);

// A black disc with a soft rim: both radii from the grow of the pass, the
// odd-tick scale applied to each; `outer` is ring 0 times the ratio before the
// second scaling.
struct FxRimDiscRadii {
    float radius[kFxOutlineRings];
    float outer;
};
FxRimDiscRadii fx_rim_disc_radii(int32_t grow, float size, float ratio, float scale);

// A filled disc that travels from `*start` to `target` as `move` goes to 0x4000:
// its radii from the grow clamped to 0 .. 0x4000, times the odd-tick scale;
// outside 1 .. 0x4000 of `move` the start is taken again from `anchor`.
void fx_travel_disc_radii(const float ring_radius[kFxOutlineRings], int32_t grow, float scale,
                          float radius[kFxOutlineRings]);
Vec fx_travel_disc_center(Vec* start, const Vec& anchor, const Vec& target, int32_t move);

// An expanding band: ring 0 grows with `grow` (not clamped above), ring 1 lies
// `width` inside it (mirrored once the width passes the radius); its alphas are
// full up to half grown, then fall to 0 at 0x4000. Outside 1 .. 0x4000 of
// `grow` the start is taken again from `anchor`.
struct FxWaveBand {
    float radius[kFxOutlineRings];
    uint8_t alpha[kFxOutlineRings];
};
FxWaveBand fx_wave_band(int32_t grow, float size, float width, const uint8_t full_alpha[kFxOutlineRings]);
void fx_wave_band_restart(Vec* start, const Vec& anchor, int32_t grow);
