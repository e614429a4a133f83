// b162: an orange flare charges at the attacker while motes and sparks stream
// in, a thick beam in a wide tube shoots to where the target stood, and
// strands, motes, sparks and picture-bending lens rings burst there.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_orange_charged_beam.h"

namespace {

const FxChargedBeamModule kModule = {
    .joint = 14,
    .cap = 240,
    .schedule = kFxOrangeBeamSchedule,
    .near_fan_radius = 64.0f,
    .far_fan_radius = 96.0f,
    .look = {.far_glow = true, .far_glow_offset = 40.0f * 3, .core_offset = 10.0f, .far_fan = true,
             .fan_gate = FxFanGate::each_own},
    .beam = kFxOrangeBeam,
    .burst = {.start = {80.0f, 0.8f, {255, 192, 128, 96}, {64.0f, 84.0f}, {128, 255, 112, 192, 96, 160, 0, 128},
                        0x480, {80, 20, 30, 16}, {128, 64, 32, 24}, {8, 16, 20}, 0x487, 8.0f, 96.0f},
              .restart = {128.0f, 0.8f, {255, 192, 128, 96}, {128.0f, 168.0f},
                          {255, 255, 96, 160, 64, 160, 0, 128}, 0x280, {80, 20, 30, 16}, {128, 64, 32, 64},
                          {16, 20, 24}, 0x487, 8.0f, 96.0f},
              .mote_cell_table = {96, 32, 64, 0, 0, 32, 0, 32, 32, 32, 32, 32, 32, 32, 32, 32},
              .echo_by_alpha = true,
              .ring_plane = FxRingPlane::xz},
};

}  // namespace

extern const uint32_t b162_work_size = 1224;

void b162_prolog() {}

void b162_epilog() { fx_release_lights(1); }

int32_t b162_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kModule); }
