// z064: sprites gather into the actor while a bolt grows there under an
// orange-red light; its head shoots to the first target in eight ticks and
// strikes on frame 54; fountains and a trail splash at the struck point, which
// runs on from target to target; the module ends at its frame cap.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolt_splash_module.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kJoints[] = {87};

constexpr FxBoltSplashModule kModule = {
    .joints = kJoints,
    .joint_count = 1,
    .mid_point = false,
    .bolt = kFxTravelBoltLook,
    .splash = kFxFountainSplashLook,
    .times = {.ring_fade = 35,
              .bursting = 43,
              .running = 46,
              .travel = 62,
              .fade_first = 85,
              .fade_middle = 95,
              .fade_last = 120,
              .splash_first = 56,
              .splash_fade = 130,
              .hit_off = 150},
};

}  // namespace

extern const uint32_t z064_work_size = kEffectWorkHeaderBytes;

void z064_prolog() {}

void z064_epilog() { fx_release_lights(1); }

int32_t z064_main(void* work, int32_t command) { return fx_bolt_splash_main(work, command, kModule); }
