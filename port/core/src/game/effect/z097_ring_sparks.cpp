// z097: a ring of sparks gathers round the actor, then a dim grey stream flies
// to a head point sweeping along the targets, with shrinking domes of bursts
// throwing sparks at each target it reaches.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_stream_ring_module.h"
#include "port/core/src/game/fxkit/fx_stream_ring_looks.h"

namespace {

constexpr int32_t kJoints[] = {92};
constexpr uint8_t kColour[3] = {16, 16, 16};

constexpr FxStreamRingModule kModule = {
    .joints = kJoints,
    .joint_count = 1,
    .mid_point = false,
    .stream = fx_many_spark_look(kColour, 0, 1, 1),
    .ring = kFxRingLookA,
    .times = {.ring_first = 0,
              .ring_fade = 55,
              .stream_first = 75,
              .sweep = 80,
              .reach = kFxStreamNever,
              .stream_fade = 110,
              .burst_fade = 125,
              .cap = 299},
};

}  // namespace

extern const uint32_t z097_work_size = kFxStreamRingWorkSize;

void z097_prolog() {}

void z097_epilog() { fx_release_lights(1); }

int32_t z097_main(void* work, int32_t command) { return fx_stream_ring_main(work, command, kModule); }
