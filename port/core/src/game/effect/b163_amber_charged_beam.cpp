// b163: b162's charged beam in amber, thinner and on a faster schedule.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_amber_charged_beam.h"

namespace {

// Describes one charged beam as constant data and leaves the running of it to the shared
// fx_charged_beam_main. The joint, cap, schedule and beam come from the amber header, while the
// glow look and the two burst settings are written out here, so a change of timing belongs there
// and a change of burst belongs here.
const FxChargedBeamModule kModule = {
    .joint = kFxAmberBeamJoint,
    .cap = kFxAmberBeamCap,
    .schedule = kFxAmberBeamSchedule,
    .near_fan_radius = 64.0f,
    .far_fan_radius = 96.0f,
    .look = {.far_glow = true, .far_glow_offset = 40.0f * 3, .core_offset = 10.0f, .far_fan = true,
             .fan_gate = FxFanGate::each_own},
    .beam = kFxAmberBeam,
    .burst = {.start = {80.0f, 0.8f, {255, 192, 128, 96}, {64.0f, 84.0f}, {128, 255, 112, 192, 96, 160, 0, 128},
                        0x480, {80, 20, 30, 16}, {128, 96, 48, 24}, {8, 16, 16}, 0x487, 8.0f, 96.0f},
              .restart = {80.0f, 0.8f, {255, 192, 128, 96}, {128.0f, 168.0f},
                          {128, 255, 112, 192, 96, 160, 0, 128}, 0x280, {80, 20, 30, 16}, {128, 80, 48, 32},
                          {16, 20, 24}, 0x487, 8.0f, 96.0f},
              .mote_cell_table = {96, 32, 64, 0, 0, 32, 0, 32, 32, 32, 32, 32, 32, 32, 32, 32},
              .echo_by_alpha = true,
              .ring_plane = FxRingPlane::xz},
};

}  // namespace

extern const uint32_t b163_work_size = 1224;

void b163_prolog() {}

void b163_epilog() { fx_release_lights(1); }

// kModule is const, so whatever changes between calls cannot be kept in it.
int32_t b163_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kModule); }
