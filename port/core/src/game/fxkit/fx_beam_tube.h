#pragma once
// The beam tube: a translucent tube grows from the attacker to where the
// target stood, its skin scrolling and its radius rippling, with a layer that
// shows the screen behind it displaced; rings of sprites flow along it, rims
// spread at both ends, and once it has reached the target sprite bursts
// fountain past it. A point light swells at the attacker while it charges.
// Then its tail runs into the target and the bursts play out. A missing skin
// texture leaves the skin's quads without one; they are queued all the same.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxTubeRings = 32;
inline constexpr int32_t kFxTubeSplash = 16;
inline constexpr int32_t kFxTubeRims = 48;

// The phases: charging, growing, reached (the hit); then retracting.
enum FxTubePhase : int32_t { kFxTubeCharge = 0, kFxTubeGrowing = 4, kFxTubeReached = 5 };

struct FxBeamTubePart {
    uint32_t tube_tex, sprite_tex;
    Vec source;
    int32_t tick;
    int32_t phase;
    int32_t self_schedule;  // negative: the part also raises its phases by its tick
    int32_t retract;        // how far the tail has run toward the target, 0 to 0x4000
    float near_cull;
    float copy_depth;
    float bucket_bias;
    int32_t reach, reach_step;
    float tube_radius, tube_wobble;
    int32_t twist_rate;
    int16_t scroll_rate[2], tube_tex_size[2], tube_cell[2];
    FxRgba tube_color_near, tube_color_far;
    float ring_bias;
    int32_t ring_life[kFxTubeRings];
    int32_t ring_step;
    float ring_radius_jitter, ring_radius, ring_size_jitter, ring_size;
    FxRgba ring_color;
    int32_t splash_life[kFxTubeSplash];
    int32_t splash_done[kFxTubeSplash];
    int32_t splash_step;
    float splash_radius_jitter, splash_radius, splash_size_jitter, splash_size;
    float splash_rise, splash_lift;
    FxRgba splash_color;
    float rim_bias;
    int32_t rim_life[kFxTubeRims];
    int32_t rim_step;
    float rim_radius_jitter, rim_radius, rim_size_jitter, rim_size;
    FxRgba rim_color;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_color[4];
    Vec light_pos;
};

// One tick while the phase is at most 0xFFFF.
void fx_beam_tube_update(EffectWorkHeader* h, FxBeamTubePart* part);
// The module's retract step for each tick that ends with the phase at 0xFFFF.
void fx_beam_tube_retract_step(FxBeamTubePart* part);
