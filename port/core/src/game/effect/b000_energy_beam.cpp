// b000: a glow gathers at the attacker, rays and a flash ring burst from it, a
// beam shoots to where the target stood and a burst of sparks, motes, swirls
// and picture-bending rings plays there.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_charged_beam_module.h"

namespace {

const FxChargedBeamModule kModule = {
    .joint = 86,
    .cap = 180,
    .schedule = {.burst_gathers = 20, .beam_charges = 30, .beam_shoots = 49, .burst_restarts = 55,
                 .beam_fade_first = 110, .beam_fade_middle = 120, .beam_fade_last = 130, .burst_fades = 140,
                 .hit_cleared = 145},
    .near_fan_radius = 24.0f,
    .far_fan_radius = 36.0f,
    .look = {.far_glow = true, .far_glow_offset = 20.0f * 3, .core_offset = 10.0f, .far_fan = true,
             .fan_gate = FxFanGate::near_for_both},
    .beam = {},
    .burst = {},
};

}  // namespace

extern const uint32_t b000_work_size = 1224;

void b000_prolog() {}

void b000_epilog() { fx_release_lights(1); }

int32_t b000_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kModule); }
