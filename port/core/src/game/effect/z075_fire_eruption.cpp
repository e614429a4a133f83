// z075: sparks gather at the actor, then a glowing projectile trailed by flames
// and sparks flies to the ground below the targets' centre while a shock ring
// spreads and a red-orange light follows the actor; where it lands an eruption
// of flame streams, plumes and embers holds the hit under a second light until
// the fade, and the module ends on frame 150.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_projectile_eruption_module.h"

namespace {

constexpr int32_t kJoints[] = {74};

constexpr FxProjectileEruptionModule kModule = {
    .joints = kJoints,
    .joint_count = 1,
    .times = {.first = 8, .eruption = 77, .ring_fade = 30, .launch = 62, .eruption_fade = 120},
};

}  // namespace

extern const uint32_t z075_work_size = kEffectWorkHeaderBytes;

void z075_prolog() {}

void z075_epilog() { fx_release_lights(2); }

int32_t z075_main(void* work, int32_t command) { return fx_projectile_eruption_main(work, command, kModule); }
