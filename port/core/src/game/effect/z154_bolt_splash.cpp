// z154: z064's bolt and splash with smaller bursts, grown from midway between
// the actor's two points, on a later and longer timeline: the head strikes on
// frame 71 and the light still burns when the frame cap ends it.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolt_splash_module.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kJoints[] = {55, 56};

constexpr FxBoltSplashModule kModule = {
    .joints = kJoints,
    .joint_count = 2,
    .mid_point = true,
    .bolt = {.glow_radii = {3.0f, 6.0f, 3.0f, 6.0f},
             .tube_radius = 0.8f,
             .beam_width = 0.8f,
             .burst_radius = {24.0f, 36.0f},
             .burst_centre_width = {1.0f, 1.5f}},
    .splash = kFxFountainSplashLook,
    .times = {.ring_fade = 45,
              .bursting = 61,
              .running = 63,
              .travel = 75,
              .fade_first = 130,
              .fade_middle = 140,
              .fade_last = 155,
              .splash_first = 70,
              .splash_fade = 165,
              .hit_off = 175},
};

}  // namespace

extern const uint32_t z154_work_size = kEffectWorkHeaderBytes;

void z154_prolog() {}

void z154_epilog() { fx_release_lights(1); }

int32_t z154_main(void* work, int32_t command) { return fx_bolt_splash_main(work, command, kModule); }
