// b100: b099's skyfall in blue, ten frames sooner.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_skyfall.h"

namespace {

// Runs skyfall_module_main on its own table of joint, timing, texture and colours. Set against
// b099's schedule, the first three entries are ten lower and the last three twenty lower, as in 47
// to 37 and 119 to 99.
constexpr SkyfallModule kModule = {
    .actor_joint = 89,
    .schedule = {37, 39, 64, 99, 134, 170},
    .trails_texture = 36,
    .centre_colour = {0xDF, 0xEF, 0xFF, 0x80},
    .edge_colour = {0x00, 0x20, 0xFF, 0x80},
    .streak_colour = {0x80, 0x80, 0x80, 0x60},
    .ray_colour_in = {0x70, 0x78, 0x80},
    .ray_colour_out = {0x10, 0x40, 0xFF},
    .shock_outer = {0x60, 0x70, 0x80},
    .shock_inner = {0x10, 0x40, 0x80},
    .light_rgb = {0x20, 0x40, 0xFF},
};

}  // namespace

extern const uint32_t b100_work_size = 780;

void b100_prolog() {}

void b100_epilog() { fx_release_lights(1); }

int32_t b100_main(void* work, int32_t command) { return skyfall_module_main(work, command, kModule); }
