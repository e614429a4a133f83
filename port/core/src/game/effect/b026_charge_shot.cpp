// b026: a haze and a core gather between the monsters, a halo, a turning glow
// sphere and a shock disc open at the charge point, and streaks shoot to the
// target and swirl out round it while the hit lasts.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_charge_shot.h"

namespace {

const FxChargeShotModule kModule = {
    .sizes = {.core_half_w = 32.0f,
              .core_half_h = 16.0f,
              .burst_radius = 30.0f,
              .burst_width = 0.6f,
              .shot_width = 1.0f,
              .sphere_root_width = 0.5f,
              .sphere_radius = 20.0f,
              .shock_width = 8.0f},
    .hit_from = 75,
    .ending = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b026_work_size = 780;

void b026_prolog() {}

void b026_epilog() { fx_release_lights(1); }

int32_t b026_main(void* work, int32_t command) { return fx_charge_shot_module_main(work, command, kModule); }
