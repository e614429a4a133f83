// b156: b008's swarm beam in red from one joint of the attacker, with wider
// spark discs and an earlier schedule.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_swarm_beam_module.h"

namespace {

constexpr FxSwarmBeamModule kModule = {
    .textures = {1, 37, 65, 23},
    .joints = {1, 1, 1},
    .actor_between_hands = false,
    .update_from = 10,
    .phases = {{10, 1}, {46, 3}, {49, 4}, {62, 5}, {110, kEffectPhaseFadeMiddle}, {120, kEffectPhaseFadeLast},
               {140, kEffectPhaseEnded}},
    .disc_core = {255, 223, 223, 128},
    .disc_edge = {255, 32, 32, 128},
    .ring_halo_factor = 1.5f,
    .disc_size = 5.0f,
    .disc_halo_factor = 3.0f,
    .spike_rgb = {{128, 112, 112}, {255, 32, 32}},
    .shock_rgb = {{128, 112, 112}, {128, 32, 32}},
    .light_rgb = {255, 128, 128},
    .header_first = true,
};

}  // namespace

extern const uint32_t b156_work_size = 2852;

void b156_prolog() {}

void b156_epilog() { fx_release_lights(1); }

int32_t b156_main(void* work, int32_t command) { return fx_swarm_beam_main(work, command, kModule); }
