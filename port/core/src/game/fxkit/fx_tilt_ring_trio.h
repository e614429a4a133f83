#pragma once
// The three tilted rings that open about a blow one after another: two turned
// an eighth about x and crossed an eighth either way about y, the third leaning
// back a twelfth. The modules differ in the values below. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_tilt_rings.h"

struct FxTiltRingTrio {
    uint8_t life;
    uint8_t delay_step;  // the second ring waits this long, the third twice it
    FxRgba colour_b, colour_a;
    float growth_a, growth_b;
};

// Each on the pool's first free ring at `at`; a ring is skipped when none is free.
void fx_tilt_ring_trio_arm(FxTiltRing* pool, int32_t count, const FxTiltRingTrio& trio, const Vec& at);
