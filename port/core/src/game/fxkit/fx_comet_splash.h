#pragma once
// Comets and their splash: each comet's head leaves the actor on an arc to
// where the target stood on the first tick, glittering and dropping a trail
// of puffs; once the splash runs, drops spring out from the target on arcs,
// each shedding droplets. An optional gathering of sprites closes in on the
// actor meanwhile. A missing texture leaves its sprites without one; they
// are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kCometsMax = 4;
inline constexpr int32_t kCometGlitter = 32;
inline constexpr int32_t kCometPuffs = 64;
inline constexpr int32_t kSplashDrops = 24;
inline constexpr int32_t kSplashDroplets = 16;
inline constexpr int32_t kGatherSprites = 128;

enum CometPhase : int32_t { kCometFlying = 0, kCometSplash = 1, kCometFading = kEffectPhaseFadeLast,
                            kCometEnded = kEffectPhaseEnded };

struct CometSplashPart {
    uint32_t tex[5];
    int32_t drawn_tex;  // which of them the sprites show
    Vec comet_anchor[kCometsMax];
    Vec comet_target, comet_aim;
    Mtx comet_mtx[kCometsMax];
    int32_t counter;
    int32_t phase;
    int32_t comet_count;
    int32_t comet_prog[kCometsMax];  // 0..0x4000 the flight, to 0x8000 the time after
    int32_t comet_go[kCometsMax];
    int32_t comet_speed[2];
    float arc_height;
    Vec comet_head[kCometsMax];
    int32_t glitter_prog[kCometsMax][kCometGlitter];
    int32_t glitter_speed, glitter_spin;
    float glitter_radius_base, glitter_radius_grow, glitter_size_base, glitter_size_grow, glitter_size_swing;
    FxRgba glitter_color;
    Vec puff_pos[kCometsMax][kCometPuffs];
    int32_t puff_prog[kCometsMax][kCometPuffs];
    int32_t puff_speed, puff_spin;
    float puff_radius_base, puff_radius_grow, puff_size_base, puff_size_grow, puff_size_swing;
    FxRgba puff_color;
    int32_t splash_prog[kSplashDrops];
    int32_t splash_speed;
    float splash_reach, splash_height, splash_size, splash_shrink;
    FxRgba splash_color;
    int32_t droplet_seed[kSplashDrops][kSplashDroplets];
    int32_t droplet_prog[kSplashDrops][kSplashDroplets];
    int32_t droplet_speed;
    float droplet_spread, droplet_size;
    FxRgba droplet_color;
};

// The start values in which the modules differ; the defaults are b102's.
struct CometSplashValues {
    int32_t textures[5] = {46, 41, 1, 0, 45};
    int32_t comet_count = 1;
    int32_t flight_speed = 256;
    float arc_height = 16.0f;
    float glitter_size_base = 2.0f, glitter_size_grow = 5.0f, glitter_size_swing = 1.0f;
    FxRgba glitter_color = {128, 128, 48, 175};
    int32_t puff_speed = 407;
    float puff_size_grow = 4.0f;
    FxRgba puff_color = {128, 128, 48, 175};
    int32_t splash_speed = 384;
    float splash_reach = 40.0f, splash_height = 40.0f, splash_size = 5.0f, splash_shrink = 4.0f;
    FxRgba splash_color = {128, 128, 48, 255};
    int32_t droplet_speed = 512;
    FxRgba droplet_color = {128, 128, 48, 175};
};

// Sprites that close in on the actor's point, cycling or finishing.
enum GatherState : int32_t { kGatherOff = 0, kGatherCycling = 1, kGatherFinishing = 2 };
struct CometGather {
    int32_t state;
    int32_t counter;  // updates since the last reset
    int32_t prog[kGatherSprites];
    uint16_t cycles[kGatherSprites];
    int32_t speed, accel, spin;
    float radius, size_swing, size;
    FxRgba color;
};

void fx_comet_splash_init(CometSplashPart* p, const CometSplashValues& values);
void fx_comet_gather_reset(CometGather* g);
// One update; with a gathering, it is drawn and advanced as well, also before the splash.
void fx_comet_update(EffectWorkHeader* h, CometSplashPart* p, CometGather* gather);
