#pragma once
// The main of the timeline modules whose blow strikes the target with fans of
// streak sprays, bouncing sparks, a flash and a growing glow, a spinning star
// of rays and a point light, after dust thrown up twice at the attacker's feet.
// The modules differ in numbers alone. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

inline constexpr int32_t kFxSprayBlowTextures = 4;
inline constexpr int32_t kFxSprayBlowDiscs = 4;
inline constexpr int32_t kFxSprayBlowRays = 2;

// The work record's size for pools of `sparks` and `sprays` records.
constexpr uint32_t fx_spray_blow_size(int32_t sparks, int32_t sprays) {
    return static_cast<uint32_t>(sizeof(FxTimelineHead) + kFxSprayBlowTextures * sizeof(uint32_t) +
                                 sparks * sizeof(FxSprite) + kFxSprayBlowDiscs * sizeof(FxRing) +
                                 kFxSprayBlowRays * sizeof(FxRayBurst) + sprays * sizeof(FxStreakSpray) +
                                 sizeof(FxGroundBurst) + sizeof(FxPointLight) + kFxRandomBytes);
}

// One spray of a blow: its delay, and what is added to its aim's pitch and heading.
struct FxSprayAim {
    uint8_t delay;
    float tilt;
    float turn;
};

// How a spray's axis points back at the attacker: along the level difference
// of the two positions, or along the whole one.
enum class FxSprayAxis { level, full };

struct FxSprayBlowModule {
    uint32_t work_size;
    const FxPointBind* points;
    int32_t point_count;
    int32_t sparks;  // the spark pool's records
    int32_t sprays;  // the spray pool's records
    int32_t dust_ticks[2];
    uint8_t dust_kinds[2];
    int32_t blow_ticks[2];
    float blow_turns[2];  // added to every spray's heading
    int32_t blows;
    int32_t end_tick;
    float height;  // of the blow's centre
    const FxSprayAim* aims;
    int32_t aim_count;
    FxSprayAxis axis;
    uint8_t spray_life;
    int32_t spray_texture;  // the texture word's index
    FxRgba spray_head, spray_tail;
    uint8_t spray_cell;
    float spray_rise;
    uint8_t flash_life;
    int32_t blow_sparks;
    FxRgba spark_colour;
    float spark_size, spark_size_step, spark_lift;
    uint8_t ray_flags;
    FxRgba ray_tip;
};

int32_t fx_spray_blow_main(void* work, int32_t command, const FxSprayBlowModule& m);
