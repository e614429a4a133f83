// b099: sparks gather on the attacker, streaks climb above it and fall onto
// the target, where a halo, ripples and a burst of sparks open in red.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_skyfall.h"

namespace {

constexpr SkyfallModule kModule = {
    .actor_joint = 34,
    .schedule = {47, 49, 74, 119, 154, 190},
    .trails_texture = 65,
    .centre_colour = {0x80, 0x70, 0x60, 0x80},
    .edge_colour = {0x80, 0x00, 0x60, 0x80},
    .streak_colour = {0x80, 0x80, 0x80, 0x80},
    .ray_colour_in = {0x80, 0x70, 0x60},
    .ray_colour_out = {0x80, 0x60, 0x40},
    .shock_outer = {0x80, 0x70, 0x60},
    .shock_inner = {0x80, 0x60, 0x40},
    .light_rgb = {0xFF, 0xB0, 0x00},
};

}  // namespace

extern const uint32_t b099_work_size = 780;

void b099_prolog() {}

void b099_epilog() { fx_release_lights(1); }

int32_t b099_main(void* work, int32_t command) { return skyfall_module_main(work, command, kModule); }
