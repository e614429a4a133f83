#pragma once
// Rings of light that widen, drift and turn, each drawn as two crossed strips
// round its circle, one flat in the ring's plane and one standing across it,
// so that the ring keeps its body from any side. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxCrossRingCompareAlways = 0x01;
inline constexpr uint8_t kFxCrossRingNoFade = 0x40;

struct FxCrossRing {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_total;
    uint8_t flags;
    uint32_t spare;
    FxRgba centre;  // along the strips' middle line
    FxRgba edge;
    int32_t quarter_segments;  // at most 9 count; below 1 draws nothing
    float radius;
    float radius_speed;
    float half_width;
    Vec position;
    Vec velocity;
    Vec rotation;  // Euler angles in radians; the ring lies in its local X-Z plane
    Vec spin;
};
static_assert(sizeof(FxCrossRing) == 80);

void fx_cross_rings_tick(FxCrossRing* rings, int32_t count);
