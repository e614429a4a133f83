// b172 and b173, one module under two numbers: b000's cold charged beam, whose
// second squares after the restart are shaded by the squares' own alpha.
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
             .fan_gate = FxFanGate::each_own},
    .beam = {},
    .burst = {.echo_by_alpha = true, .ring_plane = FxRingPlane::xz},
};

}  // namespace

extern const uint32_t b172_work_size = 1224;

void b172_prolog() {}

void b172_epilog() { fx_release_lights(1); }

int32_t b172_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kModule); }

extern const uint32_t b173_work_size = 1224;

void b173_prolog() {}

void b173_epilog() { fx_release_lights(1); }

int32_t b173_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kModule); }
