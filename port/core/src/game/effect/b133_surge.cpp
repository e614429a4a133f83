// b133: energy gathers into the middle of the attacker's four points, then a
// bolt and a light fly to the target, where strands and flashes burst.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_surge.h"

namespace {

const FxSurgeModule kModule = {
    .look = {.burst_radius = 80.0f,
             .burst_width = 1.0f,
             .gather_radius = 40.0f,
             .gather_width = 0.8f,
             .glow_speed = 1024,
             .flash_radius = 16.0f,
             .bolt_speed = 1056,
             .bolt_width = 6.0f,
             .ray_width_in = 2.0f,
             .ray_width_out = 2.0f,
             .shock_width = 10.0f},
    .joints = {43, 39, 45, 42},
    .joint_count = 4,
    .actor = FxSurgeActor::mean_of_four,
    .steps = {{10, 1},
              {15, 2},
              {50, 3},
              {55, 4},
              {68, 5},
              {82, kEffectPhaseFadeMiddle},
              {90, kEffectPhaseFadeLast},
              {110, kEffectPhaseEnded}},
    .step_count = 8,
};

}  // namespace

extern const uint32_t b133_work_size = 2852;

void b133_prolog() {}

void b133_epilog() { fx_release_lights(1); }

int32_t b133_main(void* work, int32_t command) { return fx_surge_module_main(work, command, kModule); }
