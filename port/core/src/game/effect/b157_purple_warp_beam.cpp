// b157: b149's orange beam sent from another joint than the light's, sooner,
// within a wider purple shimmer.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_warp_beam_module.h"

namespace {

constexpr FxWarpBeamModule kModule = {
    .joints = {1, 25},
    .schedule = {.shoots = 58, .fade_first = 110, .fade_middle = 120, .fade_last = 130, .hit_cleared = 145,
                 .cap = 175},
    .warp_colour = {255, 64, 255},
    .warp_half_size = {40.0f, 35.0f},
    .warp_grow = {4.0f, 4.0f},
    .spray_gate = FxFanGate::each_own,
};

}  // namespace

extern const uint32_t b157_work_size = 780;

void b157_prolog() {}

void b157_epilog() { fx_release_lights(1); }

int32_t b157_main(void* work, int32_t command) { return fx_warp_beam_main(work, command, kModule); }
