// b084: streaks fly from eight points of the attacker's body to a small
// sphere around the target, and sparks and trailing sparks burst where each
// arrives.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_body_bolts.h"

namespace {

const FxBodyBoltModule kModule = {
    .look = fx_streak_burst_part_look({
        .textures = {41, 45, 1},
        .flags = 0x10,
        .streak_color = {255, 96, 32, 128},
        .burst = {.items = kFxBodyBolts, .sparks = kFxBodyBurstSprites, .radius = 10.0f, .size_swing = 2.0f,
                  .size_base = 8.0f, .size_base2 = 0.0f, .rgb = {255, 96, 16}, .alpha = 8, .spin = 0},
        .trail_color = {255, 64, 16, 128},
        .trail_cell = {96, 0, 32, 32},
    }),
    .joints = {37, 44, 35, 74, 23, 77, 83, 85},
    .update_from = 34,
    .fade_from = 96,
};

}  // namespace

extern const uint32_t b084_work_size = 7856;

void b084_prolog() {}

void b084_epilog() { fx_release_lights(1); }

int32_t b084_main(void* work, int32_t command) { return fx_body_bolt_main(work, command, kModule); }
