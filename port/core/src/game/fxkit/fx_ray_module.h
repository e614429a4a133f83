#pragma once
// The main of the ray modules: streaks rush in onto one joint of the
// attacker, then the ray charges there and shoots to where the target stood,
// on a schedule of fixed frames; the ray's fade ends the effect. The modules
// differ in their joint, their frames and their looks. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_ray.h"

// The first frame of each step; each step is tested only once the one before
// it holds.
struct FxRaySchedule {
    int32_t streaks_from;       // the streaks are updated
    int32_t ray_from;           // the ray is updated
    int32_t streaks_stop_from;  // the streaks no longer restart
    int32_t ray_grows_from;     // the ray shoots (phase 4)
    int32_t ray_fades_from;     // the ray fades (phase 0xFFFF)
    int32_t ray_gate;           // the ray is updated while its phase is at most this
};

struct FxRayModule {
    int32_t joint;
    FxRaySchedule schedule;
    FxConvergeLook streaks;
    FxRayLook ray;
};

int32_t fx_ray_module_main(void* work, int32_t command, const FxRayModule& module);
