#pragma once
// The ray: a disc and a burst of rays grow at the attacker with a shock ring,
// then a textured tube with a bright core line grows to where the target
// stood, rings run along it and a larger disc and burst open where it lands;
// while it fades its root slides to the target. A point light follows it. A
// missing texture leaves the tube and the bursts without one; they are queued
// all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxRayRings = 8;
inline constexpr int32_t kFxRayShocks = 5;

// The ray's phases; the ray raises 0 to 1, 1 to 2, 4 to 5 and 5 to 6 itself.
enum FxRayPhase : int32_t {
    kFxRayDisc = 0, kFxRayBurst = 1, kFxRayReady = 2, kFxRayGrowing = 4, kFxRayLanded = 5, kFxRayOpen = 6
};

struct FxRayPart {
    uint32_t tube_tex, spark_tex, aux_tex;
    Vec origin;
    int32_t tick;
    int32_t phase;
    int32_t schedule;  // 0 or more: the module raises the phases; negative: the part, by its tick
    float arrival_scale;
    int32_t fade;  // 0 to 0x8000, advanced by the module while fading
    int32_t tube_len, tube_len_step;
    float tube_radius_base, tube_radius;
    uint16_t tube_scroll[2];  // texels per tick across and along
    uint16_t tube_tex_size[2];
    int16_t tube_cell[2];  // texels per quad across and along
    FxRgba tube_near_color, tube_far_color;
    int32_t core_len, core_len_step;
    float core_width_base, core_width;
    float core_glow_factor;
    FxRgba core_color, core_edge_color;
    Vec disc_pos[2];
    float disc_radius[4];  // root disc, head disc, root rim, head rim
    float disc_full[2];
    FxRgba disc_color;
    uint8_t disc_alpha_base;
    uint8_t disc_rim_color[3];
    uint8_t disc_rim_alpha, disc_rim_alpha_base;
    uint8_t unused0[2];
    int32_t disc_flicker_angle;
    float disc_flicker_scale;
    int32_t disc_growth, disc_growth_step;
    int32_t ring_life[kFxRayRings];
    int32_t ring_step;
    float ring_radius[kFxRayRings];
    float ring_width_base[2], ring_width[2];
    FxRgba ring_mid_color;
    uint8_t ring_mid_alpha_base;
    uint8_t unused1[3];
    FxRgba ring_edge_color;
    uint8_t ring_edge_alpha_base;
    uint8_t unused2[3];
    int32_t ring_flicker_angle;
    int32_t burst_growth[2];  // the root burst, the target burst
    int32_t burst_growth_step;
    int32_t burst_spin;
    float burst_radius_full;
    float burst_width_base[2];
    float burst_radius[2];
    float burst_width[4];        // at the centre of root and target burst, then at the tip of each
    uint8_t burst_colors[12];    // near R, R, G, G, B, B, then far, each root then target
    uint8_t burst_alpha, burst_alpha_base;
    uint8_t unused3[2];
    float shock_radius_full, shock_band_full;
    uint8_t shock_outer_r[kFxRayShocks], shock_outer_g[kFxRayShocks], shock_outer_b[kFxRayShocks];
    uint8_t shock_inner_r[kFxRayShocks], shock_inner_g[kFxRayShocks], shock_inner_b[kFxRayShocks];
    uint8_t shock_alpha[kFxRayShocks];
    uint8_t unused4[1];
    int32_t shock_flicker_angle;
    int32_t shock_progress[kFxRayShocks];
    int32_t shock_step;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_color[4];
    Vec light_pos;
};

// What the ray modules set apart; everything else starts the same.
struct FxRayLook {
    FxRgba tube_near_color, tube_far_color;
    float core_glow_factor;
    FxRgba core_color, core_edge_color;
    FxRgba disc_color;
    uint8_t disc_rim_color[3];
    float ring_radius;
    float ring_width[2];
    FxRgba ring_mid_color, ring_edge_color;
    float burst_radius_full;
    float burst_width_base[2];
    float burst_radius[2];
    float burst_width[4];
    uint8_t burst_colors[12];
    float shock_radius_full;
    uint8_t shock_outer_rgb[3], shock_inner_rgb[3];
    uint8_t light_rgb[3];
};
// Takes the tube, spark and spare textures (a missing one draws nothing where
// it is used) and sets every value, the ray at its disc phase.
void fx_ray_create(FxRayPart* part, const FxRayLook& look);

// One tick: places and draws, lights, then moves the levels on by the phase.
void fx_ray_update(EffectWorkHeader* h, FxRayPart* part);
// The module's fade step while the ray fades: quick to half, then slower.
void fx_ray_fade_step(FxRayPart* part);
