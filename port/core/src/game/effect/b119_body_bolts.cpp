// b119: after a wait, blue bolts stream from eight points of the attacker's
// body to points around where the target stood, each bursting into glows and
// sparks where it arrives; b084's part in blue, later and longer.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_body_bolts.h"

namespace {

const FxBodyBoltModule kModule = {
    .look = {.textures = {41, 45, 1},
             .flags = 0,
             .bolt_rgba = {0x40, 0x80, 0xFF, 0x80},
             .burst = {.items = kFxBodyBolts, .sparks = kFxBodyBurstSprites, .radius = 10.0f, .size_swing = 2.0f,
                       .size_base = 8.0f, .size_base2 = 0.0f, .rgb = {0x60, 0x70, 0x80}, .alpha = 0x10, .spin = 0},
             .spark_rgba = {0x40, 0x60, 0x80, 0x80},
             .spark_uv_pos = {32, 32},
             .spark_uv_size = {32, 32}},
    .joints = {10, 14, 17, 20, 23, 26, 29, 11},
    .update_from = 71,
    .fade_from = 150,
};

}  // namespace

extern const uint32_t b119_work_size = 7856;

void b119_prolog() {}

void b119_epilog() { fx_release_lights(1); }

int32_t b119_main(void* work, int32_t command) { return fx_body_bolt_main(work, command, kModule); }
