// b008: strands shrink onto the attacker, glowing discs rise at both ends,
// ribbons spiral to beyond the target, a swarm and a cluster of discs open
// around it, rays and a ring burst at the attacker, and a blue light travels
// from the attacker to the target.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_swarm_beam_module.h"

namespace {

constexpr FxSwarmBeamModule kModule = {
    .textures = {1, 37, 36, 23},
    .joints = {95, 95, 1},
    .actor_between_hands = true,
    .update_from = 0,
    .phases = {{0, 1}, {65, 3}, {68, 4}, {80, 5}, {130, kEffectPhaseFadeMiddle}, {140, kEffectPhaseFadeLast},
               {160, kEffectPhaseEnded}},
    .disc_core = {223, 239, 255, 128},
    .disc_edge = {0, 32, 255, 128},
    .ring_halo_factor = 2.0f,
    .disc_size = 10.0f,
    .disc_halo_factor = 2.0f,
    .spike_rgb = {{112, 120, 128}, {16, 64, 255}},
    .shock_rgb = {{96, 112, 128}, {16, 64, 128}},
    .light_rgb = {32, 64, 255},
};

}  // namespace

extern const uint32_t b008_work_size = 2852;

void b008_prolog() {}

void b008_epilog() { fx_release_lights(1); }

int32_t b008_main(void* work, int32_t command) { return fx_swarm_beam_main(work, command, kModule); }
