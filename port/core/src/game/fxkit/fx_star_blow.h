#pragma once
// The blow of the timeline modules that strike with a star: dust twice round
// the attacker's feet, then at the target a turning star of rays, a growing
// disc under a brief flash, bouncing sprites, crossed streaks and a warm light;
// optionally a series of afterimages of the attacker before the blow. The
// modules differ in the constants below. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

struct FxStarBlowModule {
    uint32_t work_size;
    int32_t first_dust;   // trigger values, against the counter after its raise
    int32_t second_dust;
    bool afterimages;
    float ring_width, ring_growth;
    FxRgba sprite_colour;
    float column_turn;  // radians about z, times the facing
};

int32_t fx_star_blow_main(void* work, int32_t command, const FxStarBlowModule& m);
