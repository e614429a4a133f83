// z068: z064's bolt and splash, thicker and with smaller bursts, from another
// joint and on a timeline whose head runs from frame 51 and strikes on 58.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolt_splash_module.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kJoints[] = {66};

constexpr FxBoltSplashModule kModule = {
    .joints = kJoints,
    .joint_count = 1,
    .mid_point = false,
    .bolt = {.glow_radii = {5.0f, 10.0f, 5.0f, 10.0f},
             .tube_radius = 2.0f,
             .beam_width = 1.5f,
             .burst_radius = {24.0f, 36.0f},
             .burst_centre_width = {1.0f, 1.5f}},
    .splash = {.rise = {32.0f, 48.0f}, .spread = {10.0f, 16.0f}},
    .times = {.ring_fade = 30,
              .bursting = 35,
              .running = 50,
              .travel = 56,
              .fade_first = 85,
              .fade_middle = 95,
              .fade_last = 120,
              .splash_first = 56,
              .splash_fade = 130,
              .hit_off = 150},
};

}  // namespace

extern const uint32_t z068_work_size = kEffectWorkHeaderBytes;

void z068_prolog() {}

void z068_epilog() { fx_release_lights(1); }

int32_t z068_main(void* work, int32_t command) { return fx_bolt_splash_main(work, command, kModule); }
