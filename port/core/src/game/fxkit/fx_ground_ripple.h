#pragma once
// The grey ripple that spreads on the ground where water splashes: a flat ring
// half a unit up, widening from the given radius to its open centre. Only the
// fields named here are written; the turn and spin stay as the record's last
// run left them. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_ground_burst.h"

struct FxGroundRippleArm {
    uint8_t life;
    float radius_a;
    float growth_a, growth_b;
};

// On the first free ripple of the pool, under `at`; none when every one is busy.
void fx_ground_ripple_arm(FxGroundRing* pool, int32_t count, const FxGroundRippleArm& arm, uint32_t texture,
                          const Vec& at);
