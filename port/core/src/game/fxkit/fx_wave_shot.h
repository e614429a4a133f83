#pragma once
// The wave shot: rings of distorted air leave the attacker one after another,
// run along the line to where the target stood rising in a hump and widening,
// then burst outward there and fade; each is a band of the screen copy that
// bends the picture behind it, edged by a thin outline. Once the module raises
// the phase, flecks burst from the target while the hit is reported. A
// missing texture leaves the flecks without one; they are queued all the same.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxWaves = 32;
inline constexpr int32_t kFxFlecks = 256;

// The phase in which the flecks run and the hit is reported.
inline constexpr int32_t kFxWaveHit = 5;

struct FxWaveShotPart {
    uint32_t fleck_tex;
    Vec source, dest;
    int32_t tick;
    int32_t phase;
    int32_t wave_life[kFxWaves];  // 0 to 0x4000 along the line, then to 0x8000 bursting
    int32_t wave_step;
    float wave_lift, wave_size_jitter;
    float ring_a_base, ring_b_base, ring_a_growth, ring_b_growth;
    float ring_spread, wave_burst_radius;
    FxRgba ring_a_color, ring_b_color, outline_color;
    Vec fleck_anchor[kFxFlecks];
    int32_t fleck_life[kFxFlecks];
    int32_t fleck_step, fleck_accel, fleck_spin;
    float fleck_radius;
    float fleck_size_base, fleck_size_growth, fleck_size_jitter;
    FxRgba fleck_color;
    float fleck_atlas_size[2];
    int16_t fleck_atlas_rect[4];
};

// One tick while the phase is at most 0xFFFF.
void fx_wave_shot_update(EffectWorkHeader* h, FxWaveShotPart* part);
