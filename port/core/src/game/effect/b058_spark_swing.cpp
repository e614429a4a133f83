// b058: the attacker swings a ribbon between two joints while dust rises twice
// round its feet; at the blow a star of rays turns above the target under a
// disc and a flash, sparks fly both ways along a tilted axis, crossed streaks
// lean the same way and a coloured light shines.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_spark_blow.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

const FxSparkBlowModule kModule = {
    .joints = {61, 60},
    .second_dust = 32,
    .blow_frame = 30,
    .end_frame = 74,
    .trail_colour_b = {0, 128, 0, 64},
    .ray_rise = 1.5f,
    .ray_reach = 1.5f,
    .ring_band = {64, 0, 128, 64},
    .flash_life = 9,
    .flash_delay = 1,
    .flash_radius = 45.0f,
    .tilt = -1.047198f,
    .light_colour = {255, 128, 96, 255},
};

}  // namespace

extern const uint32_t b058_work_size = kFxSparkBlowWorkSize;

void b058_prolog() {}

void b058_epilog() { fx_timeline_light_epilog(); }

int32_t b058_main(void* work, int32_t command) { return fx_spark_blow_main(work, command, kModule); }
