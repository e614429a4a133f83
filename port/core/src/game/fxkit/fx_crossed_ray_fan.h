#pragma once
// A fan of textured rays from a centre point: each ray two thin quads crossed
// at a camera-facing square at its tip, its direction read from the work
// record's random bytes, growing tick by tick. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxFanFullHeight = 0x01;  // v 0 to 1 rather than the top half
inline constexpr uint8_t kFxFanNoFade = 0x40;

struct FxCrossedRayFan {
    uint8_t life;  // 0 idle
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    uint32_t texture;
    FxRgba tip_colour;
    FxRgba centre_colour;
    uint8_t blend;
    uint8_t ray_count;
    uint8_t first_index;
    uint8_t growth_stop;  // the rays stop growing at this life
    // The 256 random bytes, as a distance in bytes from this record.
    int32_t random;
    float length;
    float tip_size;
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxCrossedRayFan) == 56);

void fx_crossed_ray_fan_link(FxCrossedRayFan* fan, const uint8_t* random_bytes);
void fx_crossed_ray_fan_tick(FxCrossedRayFan* fan);
