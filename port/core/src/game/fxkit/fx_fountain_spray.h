#pragma once
// The fountain spray: streamers fly one after another from the attacker to the
// target along a swaying path, flying on past it, and once the first arrives
// a fountain of arms bursts up where the target stood, each arm shedding
// sparks; the target counts as hit while streamers fly. Told to fade, every
// streamer, arm and spark finishes its flight, and the part ends once all have
// stopped. A missing texture leaves its sprites without one; they are queued
// all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxFountainArms = 24;
inline constexpr int32_t kFxFountainSparks = 16;
inline constexpr int32_t kFxSprayStreamers = 128;  // the most a spray has

// A fountain of arms that leave the target's first position, climb, spread
// and fall, each shedding sparks.
struct FxFountainArms {
    int32_t arm_progress[kFxFountainArms];
    int32_t arm_step;
    float arm_spread, arm_rise;
    float tip_size_start, tip_size_loss;
    FxRgba tip_color;
    int32_t spark_origin[kFxFountainArms][kFxFountainSparks];  // the arm's progress at the spark's release
    int32_t spark_progress[kFxFountainArms][kFxFountainSparks];
    int32_t spark_step;
    float spark_travel, spark_size_start;
    FxRgba spark_color;
};

struct FxFountainArmsOut {
    Vec tip_pos[kFxFountainArms];
    float tip_size[kFxFountainArms];
    uint8_t tip_alpha[kFxFountainArms];
    Vec spark_pos[kFxFountainArms][kFxFountainSparks];
    float spark_size[kFxFountainArms][kFxFountainSparks];
    uint8_t spark_alpha[kFxFountainArms][kFxFountainSparks];
};

// The tips and sparks about `centre`; waiting sparks take their arm's progress
// as their release point.
void fx_fountain_arms_geometry(const Vec& centre, FxFountainArms* arms, FxFountainArmsOut* out);

// What sets one module's spray apart.
struct FxFountainSprayLook {
    int32_t textures[3];  // streamers, fountain, a spare one that is taken and never drawn
    int32_t streamer_count;
    int32_t streamer_stagger;  // streamer j waits j times this
    int32_t streamer_step;
    int32_t profile;
    float streamer_wave, streamer_growth, streamer_size_base;
    FxRgba streamer_color;
    float arm_spread, tip_size_loss;
    FxRgba tip_color;
    float spark_travel;
    FxRgba spark_color;
    // The dimmed look: blend mode 2, colours scaled by opacity, and streamers
    // that grow with their whole flight.
    bool dimmed;
};

struct FxFountainSprayPart {
    uint32_t streamer_tex, fountain_tex, spare_tex;
    int32_t streamer_count;
    bool dimmed;
    int32_t tick_count;
    int32_t phase;
    int32_t arrived;
    int32_t profile;  // the streamers' growth: 0 from the cosine, 1 the sine, else linear
    Vec streamer_from[kFxSprayStreamers], streamer_to[kFxSprayStreamers];
    int32_t streamer_progress[kFxSprayStreamers];
    int32_t streamer_step;
    float streamer_wave, streamer_growth, streamer_size_base;
    FxRgba streamer_color;
    FxFountainArms fountain;
};

void fx_fountain_spray_start(const EffectWorkHeader* header, FxFountainSprayPart* part, const FxFountainSprayLook& look);
// One tick: moves and draws the part, raises the hit flag and ends it.
void fx_fountain_spray_update(EffectWorkHeader* header, FxFountainSprayPart* part);
