#pragma once
// The main of the orb-volley modules: the gathering sprites, then the orb
// volley with its impact, on the frame. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_orb_volley.h"

struct FxOrbModule {
    FxOrbVolleyLook volley;
    FxGatherLook gather;
    int32_t joints[3];
    int32_t joint_count;  // 3: the parts use the mean of the three points
    int32_t gather_stop, volley_from, impact_from, no_restart_from, finish_from;
};

struct FxOrbWork {
    EffectWorkHeader header;
    FxOrbVolleyPart volley;
    FxGatherPart gather;
};
static_assert(sizeof(FxOrbWork) <= 0x8000);

int32_t fx_orb_module_main(void* work, int32_t command, const FxOrbModule& module);
