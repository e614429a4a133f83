// z047: a ring of sparks gathers at the actor's two hand points, then a violet
// stream flows to a head point sweeping along the targets, with red domes of
// bursts and sparks at each target it reaches while the strike lands.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_stream_ring_module.h"
#include "port/core/src/game/fxkit/fx_stream_ring_looks.h"

namespace {

constexpr int32_t kJoints[] = {119, 120};

constexpr FxStreamRingModule kModule = {
    .joints = kJoints,
    .joint_count = 2,
    .mid_point = true,
    .stream = fx_violet_stream_look(512, 512, 896),
    .ring = kFxRingLookA,
    .times = {.ring_first = 0,
              .ring_fade = 40,
              .stream_first = 67,
              .sweep = 90,
              .reach = 100,
              .stream_fade = 180,
              .burst_fade = 200,
              .cap = 299},
};

}  // namespace

extern const uint32_t z047_work_size = kFxStreamRingWorkSize;

void z047_prolog() {}

void z047_epilog() { fx_release_lights(1); }

int32_t z047_main(void* work, int32_t command) { return fx_stream_ring_main(work, command, kModule); }
