#pragma once
// The blow of the timeline modules that swing a ribbon and fill the space above
// the target: dust twice round the attacker's feet, then a turning star of
// rays, a disc under a flash, sparks flung both ways along a tilted axis,
// crossed streaks tilted alike and a coloured light. The modules differ in the
// constants below. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

struct FxSparkBlowModule {
    int32_t joints[2];  // of attachment points 0 and 1
    int32_t second_dust;  // trigger value, against the counter after its raise
    int32_t blow_frame;
    int32_t end_frame;
    FxRgba trail_colour_b;
    float ray_rise, ray_reach;
    FxRgba ring_band;
    uint8_t flash_life, flash_delay;
    float flash_radius;
    float tilt;  // radians about z, times the facing
    FxRgba light_colour;
};

inline constexpr uint32_t kFxSparkBlowWorkSize = 13588;

int32_t fx_spark_blow_main(void* work, int32_t command, const FxSparkBlowModule& m);
