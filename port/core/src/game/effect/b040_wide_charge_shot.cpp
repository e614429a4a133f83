// b040: b026's charged shot with a smaller, lower core, wider streaks, a larger
// glow sphere and shock band, a later hit and a cap that cuts the fading short.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_charge_shot.h"

namespace {

const FxChargeShotModule kModule = {
    .sizes = {.core_half_w = 24.0f,
              .core_half_h = 12.0f,
              .burst_radius = 48.0f,
              .burst_width = 1.0f,
              .shot_width = 2.0f,
              .sphere_root_width = 1.0f,
              .sphere_radius = 40.0f,
              .shock_width = 16.0f},
    .hit_from = 80,
    .ending = {.cap = 175, .rule = FxCap::at_least, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b040_work_size = 780;

void b040_prolog() {}

void b040_epilog() { fx_release_lights(1); }

int32_t b040_main(void* work, int32_t command) { return fx_charge_shot_module_main(work, command, kModule); }
