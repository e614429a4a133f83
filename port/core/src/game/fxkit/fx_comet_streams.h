#pragma once
// The comet streams: up to four chains of 16 glowing nodes fly from the
// attacker to where the target stood, shedding trail sparks, and the head
// swells and fades there; once the part reaches its burst stage, streaks and a
// shell of 128 sprites fly out at the target under a point light and the
// target counts as hit until the part is told to end. The module starts each
// stream. A missing texture leaves its trail sparks without one; they are
// queued all the same. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxCometStreams = 4;
inline constexpr int32_t kFxCometNodes = 16;
inline constexpr int32_t kFxCometTrail = 96;
inline constexpr int32_t kFxCometBurst = 128;
inline constexpr int32_t kFxCometSwarm = 128;
// The phase from which the burst plays.
inline constexpr int32_t kFxCometBursting = 5;

struct FxCometPart {
    uint32_t tex[6];  // -, odd swarm cores, even swarm cores and glows, -, burst streaks, trail sparks
    Vec camera[4];    // the module's
    int32_t tick;
    int32_t phase;
    int32_t stream_count;
    Vec origin[kFxCometStreams];
    Vec target;
    int32_t active[kFxCometStreams];
    int32_t travel[kFxCometStreams];
    int32_t step;
    int32_t node[kFxCometStreams][kFxCometNodes];
    float node_w, node_h;
    float node_scale[kFxCometNodes];
    float head_grow;
    uint8_t disc_r[3], disc_g[3], disc_b[3];
    uint8_t node_alpha[kFxCometNodes][3];
    Vec trail_spawn[kFxCometStreams][kFxCometTrail];
    int32_t trail_life[kFxCometStreams][kFxCometTrail];
    int32_t trail_step, trail_spin;
    float trail_radius[3], trail_size[3];
    FxRgba trail_rgba;
    int32_t trail_frames;
    float trail_tex_size[2];
    int16_t trail_frame_x[4], trail_frame_y[4], trail_frame_w[4], trail_frame_h[4];
    Vec burst_spawn[kFxCometBurst];
    int32_t burst_life[kFxCometBurst];
    float burst_flicker;
    int32_t burst_step, burst_accel;
    float burst_reach;
    float burst_width[3];
    FxRgba burst_rgba;
    float burst_tex_size[2];
    int16_t burst_rect[4];
    int32_t swarm_life[kFxCometSwarm];
    int32_t swarm_step, swarm_accel, swarm_spin;
    float swarm_reach;
    float swarm_size[3];
    FxRgba swarm_core_rgba, swarm_glow_rgba;
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

// Writes the start values with the module's stream count and step; the camera
// values are kept. kFxGoOn when every texture was had, else kFxFinished.
int32_t fx_comet_part_init(FxCometPart* part, int32_t stream_count, int32_t step);
// One tick: moves and draws the part, lights it, raises the hit flag and ends it.
void fx_comet_part_tick(EffectWorkHeader* header, FxCometPart* part);
