#pragma once
// The main of the special attacks that gather a ring of sparks round the actor
// and then stream to the targets with bursts and sparks there: the stream and
// burst part first in the work area, the gathering ring after it. The stream's
// end ends the module; the ring only fades. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_stream_burst.h"

// A module's timeline, in header frames before the tick's raise.
struct FxStreamRingTimes {
    int32_t ring_first;    // the ring's first update
    int32_t ring_fade;
    int32_t stream_first;  // the stream part's first update
    int32_t sweep;         // the head point starts to sweep
    int32_t reach;         // the bursts spread to the targets swept (kFxStreamNever: with the sweep)
    int32_t stream_fade;   // no stream sprite starts again
    int32_t burst_fade;    // no burst starts again
    int32_t cap;           // past this frame the module ends
};

// A step the module never takes.
inline constexpr int32_t kFxStreamNever = 0x7FFFFFFF;

struct FxStreamRingModule {
    const int32_t* joints;  // the actor's points 0, 1, ... bound to these
    int32_t joint_count;
    bool mid_point;         // the actor's place is midway between its points 0 and 1
    FxStreamBurstLook stream;
    FxGatherLook ring;
    FxStreamRingTimes times;
};

inline constexpr uint32_t kFxStreamRingWorkSize = kEffectWorkHeaderBytes;

int32_t fx_stream_ring_main(void* work, int32_t command, const FxStreamRingModule& module);
