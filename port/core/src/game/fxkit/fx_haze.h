#pragma once
// The haze: motes gather on the attacker and later rise and spread; once the
// part reaches its burst stage, rays open on a turning sphere round the
// target, a vortex redraws the picture behind the target swirled, and shock
// rings grow there that show the picture turned inside out. The picture is
// the screen copy the part queues before and after its prims. A missing
// texture leaves its motes and rays without one; they are queued all the
// same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxHazeMotes = 100;
inline constexpr int32_t kFxHazeRays = 32;
inline constexpr int32_t kFxHazeVortexRings = 16;
inline constexpr int32_t kFxHazeVortexPoints = 33;
inline constexpr int32_t kFxHazeRings = 8;
inline constexpr int32_t kFxHazeRingPoints = 25;
// The phase from which rays, vortex and rings play.
inline constexpr int32_t kFxHazeBursting = 5;

struct FxHazePart {
    uint32_t tex[3];  // rays; odd motes' early glow; motes
    Vec target;
    int32_t tick;
    int32_t phase;
    float depth_near;
    int32_t vortex_alpha_level, vortex_alpha_drop, vortex_rgb_level;
    float vortex_plain_x[kFxHazeVortexRings][kFxHazeVortexPoints], vortex_plain_y[kFxHazeVortexRings][kFxHazeVortexPoints];
    float vortex_warp_x[kFxHazeVortexRings][kFxHazeVortexPoints], vortex_warp_y[kFxHazeVortexRings][kFxHazeVortexPoints];
    int32_t vortex_spin;
    float vortex_scale_plain, vortex_scale_warp;
    int32_t vortex_open, vortex_open_max, vortex_open_step;
    uint8_t vortex_rgb[3];
    uint8_t vortex_alpha;
    uint8_t vortex_alpha_profile[17];
    Vec mote_base[kFxHazeMotes];
    int32_t mote_life[kFxHazeMotes];
    int32_t mote_step, mote_turn, mote_spin;
    float mote_radius[2], mote_size[3];
    FxRgba mote_rgba;
    int32_t ray_open, ray_open_step, ray_fade, ray_spin;
    float ray_width[2];
    float ray_reach;
    uint8_t ray_rgb[3];
    uint8_t ray_alpha;
    int32_t ring_blend;
    Mtx ring_mtx[kFxHazeRings];
    Vec ring_centre[kFxHazeRings];
    Vec ring_inner[kFxHazeRingPoints], ring_outer[kFxHazeRingPoints];
    Vec ring_inner_src[kFxHazeRingPoints], ring_outer_src[kFxHazeRingPoints];
    int32_t ring_life[kFxHazeRings];
    int32_t ring_step;
    uint8_t ring_r[2], ring_g[2], ring_b[2], ring_alpha[2];
};

void fx_haze_part_init(FxHazePart* part);
// The motes start over with their rising look.
void fx_haze_motes_restart(FxHazePart* part);
// One tick: the screen copies, the moves and the draws.
void fx_haze_part_tick(EffectWorkHeader* header, FxHazePart* part);
