#pragma once
// Tendrils that lash at the target: an aura swells on the attacker, a flare of
// rays bursts out of it and a wave ring spreads round it; then twelve glowing
// tendrils grow out one after another, bow out round the line to where the
// target stood and close in on it, and where a head arrives a disc glows, a
// shock ring spreads and a burst of rays flashes. The tendrils keep lashing
// until told to fade (phase 0xFFFF); the part ends once every tendril and
// ring is done and the fade timer is full. A missing texture leaves its strips
// and rays without one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxTendrils = 12;

// The part's phases: the aura swells, the flare, the wave, the tendrils fly,
// the heads strike; then the frame's fading and ended words.
enum FxTendrilPhase : int32_t { kFxTendrilSwell = 0, kFxTendrilFlare = 1, kFxTendrilWave = 2,
                                kFxTendrilFly = 4, kFxTendrilStrike = 5 };
// The fade timer's full value.
inline constexpr int32_t kFxTendrilFadeFull = 0x8000;

struct FxTendrilPart {
    uint32_t tex;  // only taken
    uint32_t ray_tex;
    uint32_t tendril_tex;
    Vec model_pos_copy;
    int32_t tick_count;
    int32_t phase;
    int32_t fade_timer;  // raised by the module while fading
    int32_t tendril_state[kFxTendrils];  // 0 flying out, 1 head just past the target, 2 past it
    int32_t tendril_progress[kFxTendrils];  // the head's place; negative waiting
    int32_t tendril_step, tendril_lag;
    float strip_width, halo_factor, sway_reach, bulge;
    FxRgba strip_colour, halo_colour;
    int16_t tex_span, tex_shift;
    Vec tendril_head[kFxTendrils];  // model space
    float disc_inner[kFxTendrils], disc_outer[kFxTendrils];
    float disc_inner_base, disc_outer_base, disc_inner_gain, disc_outer_gain;
    FxRgba disc_core_colour, disc_rim_colour;
    int32_t flicker_turn;
    float flicker_scale;
    int32_t disc_grow[kFxTendrils];
    int32_t disc_grow_step;
    float ring_reach, ring_band;
    Vec ring_centre[kFxTendrils];  // model space
    int32_t ring_state[kFxTendrils];  // 0 ready, 1 spreading, 2 done
    uint8_t ring_outer_rgb[kFxTendrils][3], ring_inner_rgb[kFxTendrils][3];
    uint8_t ring_alpha[kFxTendrils];
    int32_t ring_flicker_turn;
    int32_t ring_progress[kFxTendrils];
    int32_t ring_step;
    Vec burst_centre[kFxTendrils];  // model space
    int32_t burst_progress[kFxTendrils];
    int32_t burst_step;
    uint16_t burst_state[kFxTendrils];  // 0 ready, 1 running, 2 done
    int32_t burst_turn;
    float burst_size[kFxTendrils], burst_width_in[kFxTendrils], burst_width_out[kFxTendrils];
    uint8_t burst_core_rgb[kFxTendrils][3], burst_tip_rgb[kFxTendrils][3];
    uint8_t burst_alpha;
    Vec aura_pos;
    float aura_radius[2], aura_radius_full[2];
    FxRgba aura_core_colour, aura_rim_colour;
    uint8_t aura_core_alpha_full, aura_rim_alpha_full;
    int32_t aura_flicker_turn;
    float aura_flicker_scale;
    int32_t aura_grow, aura_grow_step;
    int32_t flare_progress, flare_step;
    int32_t flare_turn;
    float flare_width_in_full, flare_width_out_full;
    float flare_radius;
    float flare_width_in, flare_width_out;
    uint8_t flare_core_rgb[3], flare_tip_rgb[3];
    uint8_t flare_alpha, flare_alpha_full;
    float wave_reach, wave_band;
    uint8_t wave_outer_rgb[3], wave_inner_rgb[3];
    uint8_t wave_alpha;
    int32_t wave_flicker_turn;
    int32_t wave_progress, wave_step;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

// The start values and textures 49, 37 and 36.
void fx_tendril_part_start(EffectWorkHeader* header, FxTendrilPart* part);
// One tick: the aim, the geometry, the draws, the light and the counters.
void fx_tendril_part_update(EffectWorkHeader* header, FxTendrilPart* part);
