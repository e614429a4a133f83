// b093: b091's spray and burst in blue, with a single-frame streak.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_spray_aura.h"

namespace {

// Fixes the timing, textures and colours of this effect in one constant table, which b093_main
// hands with the work record and the command to spray_aura_module_main; nothing here changes at
// run time.
constexpr SprayAuraModule kModule = {
    .joint = 85,
    .spray_flying_from = 46,
    .spray_fade_after = 146,
    .burst_fade_from = 160,
    .aura_fade_from = 150,
    .streak_texture = 40,
    .tex_w = 32,
    .tex_h = 32,
    .u_step = 32,
    .v_span = 32,
    .streak_color = {0x20, 0x40, 0x80, 0x20},
    .spray_light = {0x00, 0x60, 0xFF},
    .burst =
        {
            .ring_mid = {0x20, 0x50, 0xFF},
            .ring_edge = {0x20, 0x60, 0x80},
            .ray_inner = {0x40, 0x60, 0xFF},
            .ray_outer = {0x20, 0x60, 0x80},
            .light = {0x00, 0x60, 0xFF},
        },
    .spark_color = {0x00, 0x40, 0x80, 0x80},
    .haze_color = {0x75, 0x75, 0x80, 0x06},
};

}  // namespace

// A const at namespace scope has internal linkage in C++ unless extern is written, so without it
// other files could not link to this size.
extern const uint32_t b093_work_size = 780;

void b093_prolog() {}

void b093_epilog() { fx_release_lights(2); }

int32_t b093_main(void* work, int32_t command) { return spray_aura_module_main(work, command, kModule); }
