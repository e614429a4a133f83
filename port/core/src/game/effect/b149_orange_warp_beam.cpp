// b149: the picture around the attacker shimmers with its own silhouette under
// an orange light while an orange beam charges at one of its joints, shoots to
// where the target stood and collapses into it.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_warp_beam_module.h"

namespace {

constexpr FxWarpBeamModule kModule = {
    .joints = {37, 37},
    .schedule = {.shoots = 76, .fade_first = 130, .fade_middle = 140, .fade_last = 150, .hit_cleared = 165,
                 .cap = 185},
    .warp_colour = {255, 192, 128},
    .warp_half_size = {25.0f, 35.0f},
    .warp_grow = {6.0f, 6.0f},
    .spray_gate = FxFanGate::each_own,
};

}  // namespace

extern const uint32_t b149_work_size = 780;

void b149_prolog() {}

void b149_epilog() { fx_release_lights(1); }

int32_t b149_main(void* work, int32_t command) { return fx_warp_beam_main(work, command, kModule); }
