#pragma once
// Open textured cylinders standing along a turned axis: each grows in height
// for a number of ticks, then shrinks with its remaining life. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxCylinderCompareAlways = 0x01;
inline constexpr uint8_t kFxCylinderNoFade = 0x40;

struct FxCylinder {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint32_t texture;  // wrapped round the wall, repeating
    FxRgba top;
    FxRgba bottom;
    uint8_t segments;  // a quarter of the wall's segments, at most 9; 0 draws nothing
    uint8_t rise;      // ticks of growth
    uint8_t pad[2];
    float radius;
    float scroll;  // texture u offset a tick of age
    float u_span;  // texture u over the whole circumference
    float height_rate;
    Vec position;  // the bottom centre
    Vec rotation;  // Euler angles; the wall stands along the turned +y
};
static_assert(sizeof(FxCylinder) == 60);

// One tick over `count` cylinders: age and draw each.
void fx_cylinder_pool_tick(FxCylinder* pool, int32_t count);
