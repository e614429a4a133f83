#pragma once
// The orb swarm: up to twelve glowing orbs rise from emitters on the attacker
// and fly along swaying arcs to where the target stood, shedding puffs, and
// swell and fade there; once the part reaches its burst stage, streaks fly out
// and a shell of sprites grows at the target under a point light, and the
// target counts as hit until the part is told to end. A missing texture leaves
// its puffs without one; they are queued all the same. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxOrbEmitters = 12;
inline constexpr int32_t kFxOrbPuffs = 32;
inline constexpr int32_t kFxOrbStreaks = 128;
inline constexpr int32_t kFxOrbSprites = 96;
// The phase from which the burst plays.
inline constexpr int32_t kFxOrbBurst = 5;

// The start values in which the modules differ.
struct FxOrbLook {
    int32_t emitter_count;
    int32_t orb_wait;  // orb j waits j times this
    FxRgba orb_rim_rgba, orb_edge_rgba, puff_rgba, streak_rgba, sprite_core_rgba, sprite_glow_rgba;
    uint8_t light_rgb[3];
};

struct FxOrbPart {
    uint32_t tex[5];  // -, puffs and odd sprite cores, even sprite cores and glows, -, streaks
    Vec camera[4];    // the module's
    Vec emitter_pos[kFxOrbEmitters];
    Vec burst_pos;
    Vec aim;
    Mtx emitter_mtx[kFxOrbEmitters];
    int32_t age;
    int32_t phase;
    int32_t emitter_count;
    int32_t orb_life[kFxOrbEmitters];
    int32_t orb_rise_rate, orb_swell_rate;
    float orb_sway, orb_arc, orb_inner, orb_outer, orb_swell, orb_flicker;
    FxRgba orb_core_rgba, orb_rim_rgba, orb_edge_rgba;
    Vec puff_origin[kFxOrbEmitters][kFxOrbPuffs];
    int32_t puff_life[kFxOrbEmitters][kFxOrbPuffs];
    int32_t puff_rate, puff_spin;
    float puff_radius, puff_radius_grow, puff_size_min, puff_size, puff_size_var;
    FxRgba puff_rgba;
    Vec streak_origin[kFxOrbStreaks];
    int32_t streak_life[kFxOrbStreaks];
    uint16_t streak_spawns[kFxOrbStreaks];
    int32_t streak_rate, streak_accel;
    float streak_len, streak_w_min, streak_w, streak_w_var;
    FxRgba streak_rgba;
    float streak_tex_size[2];
    int16_t streak_uv[2], streak_uv_size[2];
    Vec sprite_origin[kFxOrbSprites];
    int32_t sprite_life[kFxOrbSprites];
    uint16_t sprite_spawns[kFxOrbSprites];
    int32_t sprite_rate, sprite_accel, sprite_spin;
    float sprite_reach, sprite_size_min, sprite_size, sprite_size_var;
    FxRgba sprite_core_rgba, sprite_glow_rgba;
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

// Writes the start values; the camera values are kept.
void fx_orb_part_init(FxOrbPart* part, const FxOrbLook& look);
// Owner point p + j into each emitter whose orb has not left yet.
void fx_orb_emitters_follow(FxOrbPart* part, int32_t first_point);
// A camera-facing orb at the point `local` through `m`: a fan from its centre
// to a rim ring of radius[0] and a halo band out to an edge of radius[1], 16
// segments round, turned by half a segment when `turned`; prepared colour quad `q`.
void fx_orb_disc_draw(FxQuadColours* q, const Mtx m, const Vec& local, const float radius[2], FxRgba core, FxRgba rim,
                      FxRgba edge, bool turned);
// One tick: moves and draws the part, lights it, raises the hit flag and ends it.
void fx_orb_part_tick(EffectWorkHeader* header, FxOrbPart* part);
