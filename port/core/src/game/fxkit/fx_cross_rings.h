#pragma once
// Rings turned by Euler angles whose band is drawn in cross section as two
// crossed strips, one flat in the ring's plane and one upright, so that the
// ring shows from every side; they grow, move and turn every tick. Main
// thread only.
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
    FxRgba colour_centre;
    FxRgba colour_edge;
    int32_t segments;  // chords a quarter turn, at most 9; below 1 draws nothing
    float radius;
    float radius_step;
    float half_width;
    Vec position;
    Vec velocity;
    Vec rotation;  // the ring lies in the local x-z plane
    Vec turn;
};
static_assert(sizeof(FxCrossRing) == 80);

// One tick over `count` rings: grow, move, turn, age and draw each.
void fx_cross_ring_tick(FxCrossRing* rings, int32_t count);
