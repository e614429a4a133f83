#pragma once
// The main of the modules that draw a refraction beam over a sprite stream:
// the actor placed the module's way and raised after the aim, the beam from
// its first frame, the stream on every tick, and the effect ended once both
// have ended. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_refraction_beam.h"
#include "port/core/src/game/fxkit/fx_sprite_stream.h"

struct FxBeamStreamModule {
    BeamStart beam;
    BeamShape shape;
    int32_t stream_life_step;
    int32_t joints[3];
    int32_t joint_count;
    // Owner point 1 stands for the actor whenever it is found, else the mean
    // of points 0 to 2; otherwise (false) owner point 0.
    bool actor_point_1_over_mean;
    int32_t beam_from, grow_from, close_from;
    int32_t fade_step;
    FxEnding ending;
};

struct FxBeamStreamWork {
    EffectWorkHeader header;
    BeamPart beam;
    StreamPart stream;
};
static_assert(sizeof(FxBeamStreamWork) <= 0x8000);

int32_t fx_beam_stream_module_main(void* work, int32_t command, const FxBeamStreamModule& module);
