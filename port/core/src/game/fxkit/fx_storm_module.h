#pragma once
// The main of the bolt-storm modules: the converging streaks and the bolt
// storm on the frame, with each module's way of placing the actor, its frames
// and its frame cap. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_storm.h"

inline constexpr int32_t kFxStormStagesMax = 4;

struct FxStormModule {
    FxStormLook storm;
    FxConvergeLook converge;
    int32_t joints[2];
    int32_t joint_count;
    // The midpoint of owner points 0 and 1 before the aim while the frame is
    // below `actor_until`, or (false) point 0 after the aim up to it.
    bool actor_midpoint;
    int32_t actor_until;
    int32_t converge_from, storm_from, converge_stop;
    struct Stage {
        int32_t frame, phase;
    } stages[kFxStormStagesMax];
    int32_t stage_count;
    FxEnding ending;
};

struct FxStormWork {
    EffectWorkHeader header;
    FxStormPart storm;
    FxConvergePart converge;
};
static_assert(sizeof(FxStormWork) <= 0x8000);

int32_t fx_storm_module_main(void* work, int32_t command, const FxStormModule& module);
