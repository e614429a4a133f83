// b066: dust twice at the attacker's feet and a blue ribbon after its
// limb, then at the target a turning star of green-tipped rays seen through
// everything, a blue-rimmed halo, orange sparks and a blue light; no blades.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_limb_blow.h"

namespace {

constexpr int32_t kTextures[] = {43, 0, 38, 7};
constexpr FxPointBind kPoints[] = {{0, 67}, {1, 68}};

constexpr FxLimbBlowModule kModule = {
    .work_size = 11464,
    .textures = kTextures,
    .texture_count = 4,
    .points = kPoints,
    .point_count = 2,
    .first_dust = 15,
    .second_dust = 33,
    .trail_frame = 20,
    .trail_life = 24,
    .trail_mode = 0,
    .point_a = 1,
    .point_b = 0,
    .point_c = 0,
    .trail_reach = 1.0f,
    .trail_tip = {80, 80, 128, 128},
    .trail_base = {0, 0, 128, 128},
    .hit_frame = 33,
    .end_frame = 76,
    .height = 15.0f,
    .ray_flags = 0x02,
    .ray_count = 40,
    .ray_tip = {0, 128, 64, 0},
    .ray_centre = {128, 128, 128, 192},
    .ray_rise = 0.0f,
    .ray_length = 2.5f,
    .ray_half_width = 0.8f,
    .ray_spin = 0.034906585f,
    .disc_life = 28,
    .disc_flags = 0x84,
    .disc_band = {0, 0, 128, 64},
    .disc_radius = 1.0f,
    .disc_width = 2.0f,
    .disc_growth = 1.0f,
    .flash_life = 9,
    .flash_delay = 1,
    .flash_radius = 45.0f,
    .short_sparks = true,
    .spark_texture = 2,
    .spark_colour = {192, 112, 64, 128},
    .spark_size = 1.5f,
    .spark_gravity = -0.04f,
    .blades = false,
    .blade_cell = 0,
    .blade_colour = {0, 0, 0, 0},
    .blade_turn = 0.0f,
    .light_colour = {96, 128, 255, 255},
};

}  // namespace

extern const uint32_t b066_work_size = kModule.work_size;

void b066_prolog() {}

void b066_epilog() {}

int32_t b066_main(void* work, int32_t command) { return fx_limb_blow_main(work, command, kModule); }
