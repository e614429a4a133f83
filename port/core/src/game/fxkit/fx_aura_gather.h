#pragma once
// The aura that gathers on the acting monster of a special attack: sixteen
// streaks that bend the screen copy behind them converge onto the actor, a
// two-layer textured sphere grows round it, twenty-four strands stream out and
// a glow disc pulses at its centre. The module's main calls the update while
// the phase word is at most 0xFFFF and raises it (1, 0xFFFE, 0xFFFF); the
// update ends the part once its fade has run out, clearing the header's hit.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxAuraStreaks = 16;
inline constexpr int32_t kFxAuraStrands = 24;

// The phase words the module's schedule raises the aura through.
enum FxAuraPhase : int32_t {
    kFxAuraStreaksOnly = 0,
    kFxAuraPlaying = 1,
    kFxAuraStreaksStopping = kEffectPhaseFadeMiddle,
};

struct FxAuraPart {
    uint32_t tex[5];  // all needed at the start; the sphere's (2nd) and the strands' (5th) are drawn
    Vec aura_centre;
    int32_t count;
    int32_t phase;
    int32_t fade, fade_step;
    int32_t streak_progress[kFxAuraStreaks];
    int32_t streak_wraps[kFxAuraStreaks];
    int32_t streak_speed, streak_spacing;
    float streak_radius, streak_width, streak_uv_scale;
    FxRgba streak_colour;
    int32_t streak_blend;
    int32_t grow, grow_step;
    float sphere_radius_h, sphere_radius_v, sphere_flicker;
    uint8_t sphere_rgb[6];  // R1, R2, G1, G2, B1, B2 of the two layers
    uint8_t sphere_alpha[2];
    int32_t sphere_blend;
    int16_t uv_size[2], uv_offset[2], uv_cell[2];
    int32_t strand_progress[kFxAuraStrands];
    int32_t strand_wraps[kFxAuraStrands];
    int32_t strand_speed, strand_spacing;
    float strand_radius, strand_width;
    FxRgba strand_colour;
    Vec disc_centre;
    float disc_radius, disc_outer_scale;
    int32_t disc_flicker_angle;
    float disc_flicker_scale;
    int32_t disc_grow, disc_grow_step;
    FxRgba disc_centre_colour, disc_rim_colour;
};

// Takes the five textures and sets the start values; 1 when every texture was had.
int fx_aura_init(FxAuraPart* part);
// Follows the actor, builds and draws the aura, queues the screen copy its
// streaks show, then advances it by its phase.
void fx_aura_update(EffectWorkHeader* header, FxAuraPart* part);
// The aura's schedule on the frame a tick begins with: 1 from frame 25, 0xFFFE
// from 80, 0xFFFF from 100; an ended aura stays ended.
void fx_aura_schedule(FxAuraPart* part, int32_t frame);
