// b065: dust twice at the attacker's feet and a ribbon after its
// limb, then at the target a still star of rays, halos, pink sparks, orange
// blades leaning 60 degrees and a warm light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_limb_blow.h"

namespace {

constexpr int32_t kTextures[] = {43, 38, 45};
constexpr FxPointBind kPoints[] = {{0, 38}, {1, 39}};

constexpr FxLimbBlowModule kModule = {
    .work_size = 11508,
    .textures = kTextures,
    .texture_count = 3,
    .points = kPoints,
    .point_count = 2,
    .first_dust = 15,
    .second_dust = 30,
    .trail_frame = 20,
    .trail_life = 20,
    .trail_mode = 0,
    .point_a = 1,
    .point_b = 0,
    .point_c = 0,
    .trail_reach = 1.0f,
    .trail_tip = {128, 128, 128, 64},
    .trail_base = {128, 32, 0, 64},
    .hit_frame = 29,
    .end_frame = 77,
    .height = 17.0f,
    .ray_flags = 0,
    .ray_count = 60,
    .ray_tip = {0, 0, 192, 0},
    .ray_centre = {128, 128, 128, 192},
    .ray_rise = 0.0f,
    .ray_length = 2.5f,
    .ray_half_width = 0.5f,
    .ray_spin = 0.0f,
    .disc_life = 24,
    .disc_flags = 0x80,
    .disc_band = {0, 0, 128, 64},
    .disc_radius = 2.0f,
    .disc_width = 2.0f,
    .disc_growth = 1.2f,
    .flash_life = 9,
    .flash_delay = 1,
    .flash_radius = 45.0f,
    .short_sparks = false,
    .spark_texture = 1,
    .spark_colour = {192, 96, 96, 128},
    .spark_size = 1.5f,
    .spark_gravity = -0.03f,
    .blades = true,
    .blade_cell = 11,
    .blade_colour = {224, 128, 64, 128},
    .blade_turn = 1.0471976f,
    .light_colour = {255, 128, 96, 255},
};

}  // namespace

extern const uint32_t b065_work_size = kModule.work_size;

void b065_prolog() {}

void b065_epilog() { fx_timeline_light_epilog(); }

int32_t b065_main(void* work, int32_t command) { return fx_limb_blow_main(work, command, kModule); }
