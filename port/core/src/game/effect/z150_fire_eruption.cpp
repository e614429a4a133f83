// z150: z075's projectile and eruption on a slower timeline, launched on frame
// 95 and holding the hit from 112 to 135, from another joint of the actor.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_projectile_eruption_module.h"

namespace {

// Point 1 is bound as well, though nothing reads it.
constexpr int32_t kJoints[] = {60, 60};

constexpr FxProjectileEruptionModule kModule = {
    .joints = kJoints,
    .joint_count = 2,
    .times = {.first = 30, .eruption = 112, .ring_fade = 80, .launch = 95, .eruption_fade = 135},
};

}  // namespace

extern const uint32_t z150_work_size = kEffectWorkHeaderBytes;

void z150_prolog() {}

void z150_epilog() { fx_release_lights(2); }

int32_t z150_main(void* work, int32_t command) { return fx_projectile_eruption_main(work, command, kModule); }
