// b039: the attacker swings a ribbon between two joints while dust rises twice
// round its feet; at the blow a star of rays turns above the target under a
// disc and a flash, sparks fly both ways along a tilted axis, crossed streaks
// lean the same way and a coloured light shines.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_spark_blow.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

const FxSparkBlowModule kModule = {
    .joints = {31, 32},
    .second_dust = 31,
    .blow_frame = 28,
    .end_frame = 72,
    .trail_colour_b = {0, 64, 128, 64},
    .ray_rise = 0.5f,
    .ray_reach = 2.0f,
    .ring_band = {128, 0, 64, 64},
    .flash_life = 8,
    .flash_delay = 0,
    .flash_radius = 60.0f,
    .tilt = 0.5235988f,
    .light_colour = {96, 128, 255, 255},
};

}  // namespace

extern const uint32_t b039_work_size = kFxSparkBlowWorkSize;

void b039_prolog() {}

void b039_epilog() { fx_timeline_light_epilog(); }

int32_t b039_main(void* work, int32_t command) { return fx_spark_blow_main(work, command, kModule); }
