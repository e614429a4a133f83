#pragma once
// The main of the warp-beam modules: the charged beam sent from one joint of
// the attacker to where the target stood, while the picture around the
// attacker shimmers with its own silhouette and an orange light burns there.
// The modules differ in their joints, the silhouette's look, their frames and
// their cap. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_beam_burst.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"

// The first frame of each switch of the beam's phase.
struct FxWarpBeamSchedule {
    int32_t shoots;  // phase 4: the head runs to the target
    int32_t fade_first, fade_middle, fade_last;
    int32_t hit_cleared;
    int32_t cap;  // the tick whose advanced frame passes it answers 5
};

struct FxWarpBeamModule {
    int32_t joints[2];  // the light's and the warp's point, the beam's launch point
    FxWarpBeamSchedule schedule;
    uint8_t warp_colour[3];
    float warp_half_size[2];
    float warp_grow;
};

int32_t fx_warp_beam_main(void* work, int32_t command, const FxWarpBeamModule& module);
