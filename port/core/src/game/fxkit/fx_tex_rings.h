#pragma once
// Textured ring bands of the timeline modules: a full or half circle of quads
// standing in a vertical plane that a tilt turns about the up axis, its start
// angle turning tick by tick, the texture fetched anew every step. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxTexRingCompareAlways = 0x01;
inline constexpr uint8_t kFxTexRingHalf = 0x02;       // half a circle
inline constexpr uint8_t kFxTexRingShortFade = 0x04;  // over the last 4 ticks, not 8
inline constexpr uint8_t kFxTexRingNoFade = 0x40;

struct FxTexRing {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t full_life;
    uint8_t flags;
    FxRgba color_b;  // on radius_b, texture s 0
    FxRgba color_a;  // on radius_a, texture s 1
    uint8_t blend_mode;
    uint8_t segments;   // a quarter turn's; 0 draws nothing
    uint8_t tex_index;  // battle effect texture
    uint8_t pad;
    float tilt;  // degrees about the up axis
    float radius_a, radius_b;
    float grow_a, grow_b;
    float tex_repeat;   // the texture's t span over all the quads
    float start_angle;  // degrees
    float angle_step;
    Vec pos;
    Vec rot;  // Euler angles in radians
};
static_assert(sizeof(FxTexRing) == 72);

// One tick over `count` consecutive rings.
void fx_tex_rings_tick(FxTexRing* rings, int32_t count);
