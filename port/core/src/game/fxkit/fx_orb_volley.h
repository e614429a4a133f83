#pragma once
// The orb volley part: eight strands of a head orb and seven trailing orbs fly
// from the attacker to where the target stood, shedding sparks, swell there
// and start again; from its stage 5 on streaks, puffs and a light fill the
// target and every update hits. A missing texture leaves its sparks, streaks
// and puffs without one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxStrands = 8;
inline constexpr int32_t kFxStrandOrbs = 8;
inline constexpr int32_t kFxStrandSparks = 32;
inline constexpr int32_t kFxImpactStreaks = 128;
inline constexpr int32_t kFxImpactPuffs = 128;

struct FxOrbVolleyPart {
    uint32_t tex[6];
    int32_t count;
    int32_t phase;
    int32_t strand_count;
    Vec origin[kFxStrands];
    Vec target;
    int32_t orb_speed;
    int32_t orb_life[kFxStrands][kFxStrandOrbs];
    int32_t orb_spacing;
    float orb_radius_in, orb_radius_out;
    float orb_scale[kFxStrandOrbs];
    float orb_grow;
    uint8_t orb_rgb[9];  // three reds, three greens, three blues
    uint8_t orb_alpha[kFxStrandOrbs][3];
    uint8_t unused0[3];
    Vec spark_anchor[kFxStrands][kFxStrandSparks];
    int32_t spark_life[kFxStrands][kFxStrandSparks];
    int32_t spark_speed, spark_spin;
    float spark_r_base, spark_r_grow, spark_r_wave;
    float spark_size_base, spark_size_grow, spark_size_wave;
    uint8_t spark_rgb[3], spark_alpha_max;
    int32_t spark_frames;
    float spark_tex_w, spark_tex_h;
    int16_t spark_rects[4][4];  // u, v, widths, heights
    Vec streak_centre[kFxImpactStreaks];
    int32_t streak_life[kFxImpactStreaks];
    float streak_flicker;
    int32_t streak_speed, streak_accel;
    float streak_radius;
    float streak_size_base, streak_size_grow, streak_size_wave;
    uint8_t streak_rgb[3], streak_alpha_max;
    float streak_tex_w, streak_tex_h;
    int16_t streak_uv_rect[4];
    int32_t puff_life[kFxImpactPuffs];
    int32_t puff_speed, puff_accel, puff_spin;
    float puff_radius;
    float puff_size_base, puff_size_grow, puff_size_wave;
    uint8_t glow_rgb[3], glow_alpha_max;
    uint8_t dark_rgb[3], dark_alpha_max;
    int32_t light_state, light_level, light_slot;
    uint32_t light_flags;
    uint8_t light_rgb[4];
    Vec light_pos;
};

struct FxOrbVolleyLook {
    int32_t puff_texture;  // tex[1]
    int32_t orb_speed, orb_spacing;
    float orb_radius_in, orb_radius_out, orb_grow;
    int32_t spark_speed, spark_spin;
    float spark_r_base, spark_r_grow, spark_r_wave;
    float spark_size_base, spark_size_grow, spark_size_wave;
    uint8_t spark_rgb[3];
};

// 1 when every texture was had.
int fx_orb_volley_setup(FxOrbVolleyPart* part, const FxOrbVolleyLook& look);
void fx_orb_volley_update(EffectWorkHeader* h, FxOrbVolleyPart* part);
