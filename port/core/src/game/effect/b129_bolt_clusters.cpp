// b129: the attacker's mouth flashes and puffs small embers while four thin
// bolts shoot to the target, where sparkle clusters burst under a blue light
// that swaps between the two; the camera stays where it was.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolt_clusters.h"

namespace {

const FxBoltModule kModule = {
    .look = {.ember_radius = 8.0f,
             .ember_size_var = 1.5f,
             .ember_size = 4.0f,
             .shard_lag = 3840,
             .shard_w = 1.4f,
             .light_rgb = {0, 32, 255}},
    .joints = {36, 35},
    .first_frame = 72,
    .late_from = 115,
    .ending_from = 145,
};

}  // namespace

extern const uint32_t b129_work_size = 780;

void b129_prolog() {}

void b129_epilog() { fx_bolt_module_epilog(); }

int32_t b129_main(void* work, int32_t command) { return fx_bolt_module_main(work, command, kModule); }
