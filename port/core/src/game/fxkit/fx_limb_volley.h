#pragma once
// The limb volley: each of up to four emitters on the attacker's limbs flares
// with a flash spike, puffs a swirl of embers and launches a glowing orb at
// where the target stood; once the part reaches its burst stage, streaks and a
// shell of sprites fly out there under a point light and the target counts as
// hit until the part is told to end. A missing texture leaves its flashes and
// embers without one; they are queued all the same. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxVolleyEmitters = 4;
inline constexpr int32_t kFxVolleyEmbers = 64;
inline constexpr int32_t kFxVolleyStreaks = 128;
inline constexpr int32_t kFxVolleySprites = 96;
// The phase from which the burst plays.
inline constexpr int32_t kFxVolleyBurst = 5;
// An emitter's level rises to this.
inline constexpr int32_t kFxVolleyLevelTop = 13;

// The start values in which the modules differ.
struct FxVolleyLook {
    int32_t emitter_count;
    int32_t orb_rise_rate;
    float orb_arc;
    float flash_width, flash_reach, flash_size, flash_grow;
    FxRgba flash_rgba, orb_rim_rgba, orb_edge_rgba, streak_rgba, sprite_core_rgba, sprite_glow_rgba;
    uint8_t light_rgb[3];
    // The orb's core and halo radii in flight, and their growth over the swell.
    float orb_inner = 2.0f, orb_outer = 10.0f, orb_swell = 6.0f;
};

// Each emitter's own point: by default its limb tip's, point 2j.
inline constexpr int32_t kFxVolleyTipPoints[kFxVolleyEmitters] = {0, 2, 4, 6};

struct FxLimbVolleyPart {
    uint32_t tex[5];  // flash; embers and odd sprites; even sprites and glows; -; streaks
    Vec camera[4];    // the module's
    Vec emitter_pos[kFxVolleyEmitters];
    Vec burst_pos;
    Vec aim;
    Mtx emitter_mtx[kFxVolleyEmitters];
    int32_t age;
    int32_t phase;
    int32_t emitter_count;
    int32_t orb_life[kFxVolleyEmitters];
    int32_t orb_rise_rate, orb_swell_rate;
    float orb_arc;
    int32_t emitter_level[kFxVolleyEmitters];
    Vec limb_base[kFxVolleyEmitters], limb_tip[kFxVolleyEmitters];
    float flash_width, flash_reach, flash_size, flash_grow;
    int32_t flash_spin;
    FxRgba flash_rgba;
    Vec ember_origin[kFxVolleyEmitters][kFxVolleyEmbers];
    int32_t ember_life[kFxVolleyEmitters][kFxVolleyEmbers];
    int16_t ember_recycled[kFxVolleyEmitters][kFxVolleyEmbers];
    int32_t ember_rate, ember_accel, ember_spin;
    float ember_radius, ember_size_var, ember_size_min, ember_size;
    FxRgba ember_rgba;
    float ember2_rise, ember2_radius, ember2_size_var, ember2_size;
    FxRgba ember2_rgba;
    float orb_inner, orb_outer, orb_swell, orb_flicker;
    FxRgba orb_core_rgba, orb_rim_rgba, orb_edge_rgba;
    Vec streak_origin[kFxVolleyStreaks];
    int32_t streak_life[kFxVolleyStreaks];
    float streak_flicker;
    int32_t streak_rate, streak_accel;
    float streak_len, streak_w_min, streak_w, streak_w_var;
    FxRgba streak_rgba;
    float streak_tex_size[2];
    int16_t streak_uv[2], streak_uv_size[2];
    Vec sprite_origin[kFxVolleySprites];
    int32_t sprite_life[kFxVolleySprites];
    int32_t sprite_rate, sprite_accel, sprite_spin;
    float sprite_reach, sprite_size_min, sprite_size, sprite_size_var;
    FxRgba sprite_core_rgba, sprite_glow_rgba;
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[4];
    Vec light_pos;
};

struct FxVolleyWork {
    EffectWorkHeader header;
    FxLimbVolleyPart part;
};
static_assert(offsetof(FxVolleyWork, part) == kEffectWorkHeaderBytes);
static_assert(sizeof(FxVolleyWork) <= 0x8000);

// Writes the start values; the camera values are kept.
void fx_volley_part_init(FxLimbVolleyPart* part, const FxVolleyLook& look);
// Each emitter's limb tip, limb base and position from the owner's points:
// emitter j's tip is point 2j, its base point 2j + 1, its position
// emitter_points[j].
void fx_volley_limbs_read(FxLimbVolleyPart* part, const int32_t* emitter_points = kFxVolleyTipPoints);
// Raises emitter j's level by one from frame from[j] on, up to the top.
void fx_volley_levels_raise(FxLimbVolleyPart* part, const int32_t* from, int32_t frame);
// How a streak's head and tail are found from its life t: the direction times
// the distance t * len / 0x4000, or the direction times t, then times len, then
// divided, which rounds otherwise.
enum class FxVolleyStreakReach { distance, stepwise };

// One tick: moves and draws the part, lights it, raises the hit flag and ends it.
void fx_volley_update(EffectWorkHeader* header, FxLimbVolleyPart* part,
                      FxVolleyStreakReach reach = FxVolleyStreakReach::distance);
