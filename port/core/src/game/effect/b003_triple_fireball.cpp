// b003: b001 with three shots released one after another from the middle of
// three points of the attacker, and a longer hitting stage.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_fireball_module.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kActorJoints[] = {56, 57, 58};
// Shared by both gather layers, so a change here alters the two alike.
constexpr int32_t kGatherAccel = 30;

// The table holds joints as a bare pointer, so joint_count has to match the length of
// kActorJoints. The release list has one entry for each of the three shots: 82, 118 and 148 leave
// gaps of 36 and 30, so shot_count and the list change together.
const FxFireballModule kModule = {
    .joints = kActorJoints,
    .joint_count = 3,
    .shot_count = 3,
    .shot_speed = 896,
    .gather = {.first = {.speed = 512, .accel = kGatherAccel, .spin = 512, .radius = 24.0f, .size_wobble = 0.4f,
                         .size_base = 0.8f, .colour = {128, 128, 128, 128}},
               .second = {.speed = 512, .accel = kGatherAccel, .spin = 0, .radius = 12.0f, .size_wobble = 3.0f,
                          .size_base = 8.0f, .colour = {96, 80, 64, 16}},
               .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 16, .cell_w = 16, .cell_h = 16},
    .gather_from = 10,
    .volley_from = 50,
    .gather_finish = 60,
    .release = {82, 118, 148},
    .hitting = 100,
    .still_hitting = 180,
    .finish = 200,
};

}  // namespace

extern const uint32_t b003_work_size = 11612;

void b003_prolog() {}

void b003_epilog() { fx_release_lights(1); }

// Start and tick commands both pass through here with the same constant table; what changes during
// a run lives in the work block.
int32_t b003_main(void* work, int32_t command) { return fx_fireball_main(work, command, kModule); }
