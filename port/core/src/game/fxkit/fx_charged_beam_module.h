#pragma once
// The main of the charged-beam modules: a beam part and a burst part that
// gathers at the attacker, restarts at the target when the beam is about to
// hit and bends the picture there, on a schedule of fixed frames. The modules
// differ in their values, their joint, their frames and their cap. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_beam_burst.h"
#include "port/core/src/game/fxkit/fx_frame.h"

// The first frame of each switch of the schedule; each moves a phase only forwards.
struct FxChargedBeamSchedule {
    int32_t burst_gathers;   // burst phase 1
    int32_t beam_charges;    // beam phase 2
    int32_t beam_shoots;     // beam phase 4
    int32_t burst_restarts;  // the burst restarts at the target, phase 2
    int32_t beam_fade_first, beam_fade_middle, beam_fade_last;
    int32_t burst_fades;     // burst phase 0xFFFF
    int32_t hit_cleared;     // from here on the tick never hits
};

struct FxChargedBeamModule {
    int32_t joint;
    int32_t cap;  // the tick whose advanced frame passes it answers 5
    FxChargedBeamSchedule schedule;
    float near_fan_radius, far_fan_radius;
    FxBeamLook look;
    FxBeamValues beam;
    FxBurstValues burst;
};

int32_t fx_charged_beam_main(void* work, int32_t command, const FxChargedBeamModule& module);
