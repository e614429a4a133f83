#pragma once
// The main of the swarm-beam modules: strands shrink onto the attacker, glow
// discs open at both ends, ribbons sweep to beyond the target, a swarm of
// strands and a cluster of discs burst around it, spikes and a shock ring open
// at the attacker, and a light travels from the attacker to the target. The
// modules differ in their joints, colours, disc sizes and frames. Main thread
// only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxSwarmBeamPhaseSteps = 7;

struct FxSwarmBeamModule {
    int32_t textures[4];  // two taken only, the spikes', the strands'
    int32_t joints[3];
    bool actor_between_hands;  // the actor is the middle of owner points 0 and 1, not point 0
    int32_t update_from;
    // The phase the schedule leaves, by the frame from which it holds; the last ends the effect.
    struct PhaseStep {
        int32_t from_frame, phase;
    } phases[kFxSwarmBeamPhaseSteps];
    FxRgba disc_core, disc_edge;
    float ring_halo_factor, disc_size, disc_halo_factor;
    uint8_t spike_rgb[2][3];  // at the attacker, at the tips
    uint8_t shock_rgb[2][3];  // outer, inner edge
    uint8_t light_rgb[3];
    // The header and the binds come before the textures: a refused start has bound its points.
    bool header_first = false;
};

int32_t fx_swarm_beam_main(void* work, int32_t command, const FxSwarmBeamModule& module);
