// b063: dust twice at the attacker's feet and a ribbon between its
// limb's three joints, then at the target a turning star of rays, halos, red
// sparks, a clump of blades leaning 40 degrees and a warm light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_limb_blow.h"

namespace {

constexpr int32_t kTextures[] = {43, 38, 45};
constexpr FxPointBind kPoints[] = {{0, 12}, {1, 14}, {2, 15}};

constexpr FxLimbBlowModule kModule = {
    .work_size = 11508,
    .textures = kTextures,
    .texture_count = 3,
    .points = kPoints,
    .point_count = 3,
    .first_dust = 15,
    .second_dust = 28,
    .trail_frame = 17,
    .trail_life = 22,
    .trail_mode = 1,
    .point_a = 1,
    .point_b = 2,
    .point_c = 0,
    .trail_reach = 1.2f,
    .trail_tip = {80, 80, 128, 96},
    .trail_base = {0, 96, 0, 64},
    .hit_frame = 27,
    .end_frame = 80,
    .height = 15.0f,
    .ray_flags = 0,
    .ray_count = 60,
    .ray_tip = {32, 0, 192, 0},
    .ray_centre = {192, 192, 192, 192},
    .ray_rise = 0.7f,
    .ray_length = 2.2f,
    .ray_half_width = 0.5f,
    .ray_spin = 0.031415924f,
    .disc_life = 24,
    .disc_flags = 0x80,
    .disc_band = {32, 0, 128, 64},
    .disc_radius = 2.0f,
    .disc_width = 2.0f,
    .disc_growth = 1.2f,
    .flash_life = 9,
    .flash_delay = 1,
    .flash_radius = 45.0f,
    .short_sparks = false,
    .spark_texture = 1,
    .spark_colour = {192, 64, 64, 128},
    .spark_size = 1.5f,
    .spark_gravity = -0.04f,
    .blades = true,
    .blade_cell = 11,
    .blade_colour = {128, 96, 64, 128},
    .blade_turn = -0.69813174f,
    .light_colour = {255, 128, 96, 255},
};

}  // namespace

extern const uint32_t b063_work_size = kModule.work_size;

void b063_prolog() {}

void b063_epilog() { fx_timeline_light_epilog(); }

int32_t b063_main(void* work, int32_t command) { return fx_limb_blow_main(work, command, kModule); }
