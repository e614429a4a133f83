#pragma once
// The body bolts: 48 streaks fly over and over from eight points of the
// attacker's body to a small sphere around where the target stood at the
// start, and where each arrives a burst of sprites swells and a spray of
// trailing sparks flies out; the target counts as hit while a burst plays.
// Once told to end, every streak makes one last strike and the part ends when
// the last bursts and sprays are over. With the main of the modules that run
// it alone. A missing texture leaves its sprites and sparks without one; they
// are queued all the same. Main thread only.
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
    int16_t spark_uv_pos[2], spark_uv_size[2];  // the spark picture's texel rectangle
};

// b084's values under its own record's names: its streaks and trail sparks
// are the bolts and sparks.
struct FxStreakBurstPartLook {
    int32_t textures[3];  // tex_burst, tex_trail, tex_spare
    uint8_t flags;
    FxRgba streak_color;
    FxSparkBurstLook burst;
    FxRgba trail_color;
    int16_t trail_cell[4];  // x, y, width, height in texels
};

FxBodyBoltLook fx_streak_burst_part_look(const FxStreakBurstPartLook& look);

struct FxBodyBoltPart {
    uint32_t tex_burst, tex_spark, tex_spare;
    Vec body_points[kFxBodyPoints];
    Vec aim;
    uint8_t flags;
    int32_t age;
    int32_t phase;
    Vec bolt_from[kFxBodyBolts];
    int16_t bolt_state[kFxBodyBolts];
    int32_t point_count;
    int32_t bolt_progress[kFxBodyBolts];
    int32_t bolt_step, bolt_trail;
    float bolt_radius;
    FxRgba bolt_rgba;
    Vec strike_pos[kFxBodyBolts];
    int32_t burst_progress[kFxBodyBolts * kFxBodyBurstSprites];
    int16_t burst_state[kFxBodyBolts];
    int32_t burst_step, burst_accel;
    int32_t spark_progress[kFxBodyBolts * kFxBodySparks];
    int16_t spark_state[kFxBodyBolts];
    int32_t spark_trail, spark_step, spark_accel, spark_spin;
    float spark_radius, spark_size_swing, spark_size_base;
    float spark_tex_w, spark_tex_h;
    int16_t spark_uv_pos[2], spark_uv_size[2];
    FxRgba spark_rgba;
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
