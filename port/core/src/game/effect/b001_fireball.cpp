// b001: sparks gather at the attacker, one glowing shot with a trail of discs
// flies to where the target stood, and the target bursts with streaks and glows.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_fireball_module.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kActorJoints[] = {76};
constexpr int32_t kGatherAccel = 60;

const FxFireballModule kModule = {
    .joints = kActorJoints,
    .joint_count = 1,
    .shot_count = 2,
    .shot_speed = 768,
    .gather = {.first = {.speed = 512, .accel = kGatherAccel, .spin = 512, .radius = 24.0f, .size_wobble = 0.4f,
                         .size_base = 0.5f, .colour = {128, 128, 128, 128}},
               .second = {.speed = 512, .accel = kGatherAccel, .spin = 0, .radius = 12.0f, .size_wobble = 3.0f,
                          .size_base = 8.0f, .colour = {96, 80, 64, 16}},
               .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 16, .cell_w = 16, .cell_h = 16},
    .gather_from = 10,
    .volley_from = 50,
    .gather_finish = 40,
    .release = {66, -1, -1},
    .hitting = 88,
    .still_hitting = -1,
    .finish = 120,
};

}  // namespace

extern const uint32_t b001_work_size = 11612;

void b001_prolog() {}

void b001_epilog() { fx_release_lights(1); }

int32_t b001_main(void* work, int32_t command) { return fx_fireball_main(work, command, kModule); }
