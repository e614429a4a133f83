// b134: b133's surge, smaller and quicker, between two points of the
// attacker with the gathering on a third.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_small_surge.h"

namespace {

const FxSurgeModule kModule = {
    .look = kFxSmallSurgeLook,
    .joints = {65, 66, 1, 0},
    .joint_count = 3,
    .actor = FxSurgeActor::midpoint_of_two,
    .steps = {{10, 2},
              {22, 3},
              {25, 4},
              {38, 5},
              {70, kEffectPhaseFadeMiddle},
              {80, kEffectPhaseFadeLast},
              {100, kEffectPhaseEnded}},
    .step_count = 7,
};

}  // namespace

extern const uint32_t b134_work_size = 2852;

void b134_prolog() {}

void b134_epilog() { fx_release_lights(1); }

int32_t b134_main(void* work, int32_t command) { return fx_surge_module_main(work, command, kModule); }
