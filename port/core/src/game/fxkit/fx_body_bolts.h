#pragma once
// The body bolts: 48 streaks fly over and over from eight points of the
// attacker's body to a small sphere around where the target stood at the
// start, and where each arrives a burst of sprites swells and a spray of
// trailing sparks flies out; the target counts as hit while a burst plays.
// Once told to end, every streak makes one last strike and the part ends when
// the last bursts and sprays are over. With the main of the modules that run
// it alone. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_spark_burst.h"

inline constexpr int32_t kFxBodyBolts = 48;
inline constexpr int32_t kFxBodyPoints = 8;
inline constexpr int32_t kFxBodyBurstSprites = 8;
inline constexpr int32_t kFxBodySparks = 16;

// What sets one module's bolts apart.
struct FxBodyBoltLook {
    int32_t textures[3];  // burst, spark, a spare one that is taken and never drawn
    uint8_t flags;        // a record byte that one module sets and none reads
    FxRgba bolt_rgba;
    FxSparkBurstLook burst;
    FxRgba spark_rgba;
    int16_t spark_cell[4];  // the spark picture's texel rectangle: u, v, width, height
};

struct FxBodyBoltPart {
    uint32_t tex_burst, tex_trail, tex_spare;
    Vec points[kFxBodyPoints];
    Vec target;
    uint8_t flags;
    int32_t counter;
    int32_t phase;
    Vec streak_anchor[kFxBodyBolts];
    int16_t streak_state[kFxBodyBolts];
    int32_t anchor_count;
    int32_t streak_prog[kFxBodyBolts];
    int32_t streak_speed, streak_lag;
    float streak_radius;
    FxRgba streak_color;
    Vec burst_anchor[kFxBodyBolts];
    int32_t burst_prog[kFxBodyBolts * kFxBodyBurstSprites];
    int16_t burst_state[kFxBodyBolts];
    int32_t burst_speed, burst_accel;
    int32_t trail_prog[kFxBodyBolts * kFxBodySparks];
    int16_t trail_state[kFxBodyBolts];
    int32_t trail_lag, trail_speed, trail_accel, trail_spin;
    float trail_radius, trail_size_swing, trail_size_base;
    float trail_tex_size[2];
    int16_t trail_cell[4];
    FxRgba trail_color;
};

struct FxBodyBoltWork {
    EffectWorkHeader header;
    FxBodyBoltPart part;
};
static_assert(offsetof(FxBodyBoltWork, part) == kEffectWorkHeaderBytes);
static_assert(sizeof(FxBodyBoltWork) <= 0x8000);

// A module that runs the body bolts alone: its look, the joints of the owner's
// points 0 to 7, the frame from which the bolts run and the one from which
// they end.
struct FxBodyBoltModule {
    FxBodyBoltLook look;
    int32_t joints[kFxBodyPoints];
    int32_t update_from, fade_from;
};

int32_t fx_body_bolt_main(void* work, int32_t command, const FxBodyBoltModule& module);
