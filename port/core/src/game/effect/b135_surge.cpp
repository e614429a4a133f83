// b135: b134's surge on other joints, with a long gathering before it
// strikes.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_small_surge.h"

namespace {

// Sets up the shared surge module with data alone. The steps pair a frame with a phase and go from
// 1 at frame 10 straight to 3 at 89, with no step to 2. step_count must match the seven rows, and
// joint_count leaves the fourth joint out.
const FxSurgeModule kModule = {
    .look = kFxSmallSurgeLook,
    .joints = {74, 75, 1, 0},
    .joint_count = 3,
    .actor = FxSurgeActor::midpoint_of_two,
    .steps = {{10, 1},
              {89, 3},
              {90, 4},
              {102, 5},
              {140, kEffectPhaseFadeMiddle},
              {150, kEffectPhaseFadeLast},
              {170, kEffectPhaseEnded}},
    .step_count = 7,
};

}  // namespace

extern const uint32_t b135_work_size = 2852;

void b135_prolog() {}

void b135_epilog() { fx_release_lights(1); }

int32_t b135_main(void* work, int32_t command) { return fx_surge_module_main(work, command, kModule); }
