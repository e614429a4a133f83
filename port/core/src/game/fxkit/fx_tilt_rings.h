#pragma once
// Flat untextured annuli turned into any plane, opening as their radii grow and
// fading over their last ticks. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_opening_ring.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxTiltCompareAlways = 0x01;
inline constexpr uint8_t kFxTiltNoFade = kFxOpeningRingNoFade;

struct FxTiltRing {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    FxRgba colour_b;
    FxRgba colour_a;
    int32_t segments;  // a quarter turn's, at most 9
    float radius_a, radius_b;
    float growth_a, growth_b;
    Vec position;
    Vec velocity;
    Vec rotation;  // Euler angles in radians
    Vec spin;
};
static_assert(sizeof(FxTiltRing) == 80);

void fx_tilt_rings_tick(FxTiltRing* rings, int32_t count);
