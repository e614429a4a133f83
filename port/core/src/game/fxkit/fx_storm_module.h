#pragma once
// The main of the bolt-storm modules: the converging streaks and the bolt
// storm on the frame, with each module's way of placing the actor, its frames
// and its frame cap. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_storm.h"

inline constexpr int32_t kFxStormStagesMax = 4;

// Where the actor's point comes from: owner point 0 read after the aim while
// the frame is at most `actor_until`; the midpoint of owner points 0 and 1
// taken before the aim while the frame is below it; or that midpoint taken
// after the aim while the frame is at most it. A midpoint with a point not
// found keeps the actor where it was.
enum class FxStormActor { point_after_aim, midpoint_before_aim, midpoint_after_aim };

struct FxStormModule {
    FxStormLook storm;
    FxConvergeLook converge;
    int32_t joints[2];
    int32_t joint_count;
    FxStormActor actor;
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
