// z071: after a still second a ring of sparks gathers at the actor, then a
// violet stream flows to a head point sweeping along the targets, with red
// domes of bursts and sparks at each target it reaches while the strike lands.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_stream_ring_module.h"
#include "port/core/src/game/fxkit/fx_stream_ring_looks.h"

namespace {

constexpr int32_t kJoints[] = {92};

constexpr FxStreamRingModule kModule = {
    .joints = kJoints,
    .joint_count = 1,
    .mid_point = false,
    .stream = fx_violet_stream_look(1024, 1024, 640),
    .ring = kFxRingLookA,
    .times = {.ring_first = 35,
              .ring_fade = 75,
              .stream_first = 94,
              .sweep = 100,
              .reach = 110,
              .stream_fade = 170,
              .burst_fade = 190,
              .cap = 299},
};

}  // namespace

extern const uint32_t z071_work_size = kFxStreamRingWorkSize;

void z071_prolog() {}

void z071_epilog() { fx_release_lights(1); }

int32_t z071_main(void* work, int32_t command) { return fx_stream_ring_main(work, command, kModule); }
