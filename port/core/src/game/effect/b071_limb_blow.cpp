// b071: dust twice at the attacker's feet and a blue ribbon after its
// limb, then at the target a tall turning star of rays, a blue-rimmed halo and
// a quick flash, blue sparks, blades leaning 60 degrees and a warm light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_limb_blow.h"

namespace {

constexpr int32_t kTextures[] = {43, 38, 45};
constexpr FxPointBind kPoints[] = {{0, 35}, {1, 38}};

constexpr FxLimbBlowModule kModule = {
    .work_size = 11508,
    .textures = kTextures,
    .texture_count = 3,
    .points = kPoints,
    .point_count = 2,
    .first_dust = 16,
    .second_dust = 33,
    .trail_frame = 20,
    .trail_life = 22,
    .trail_mode = 0,
    .point_a = 1,
    .point_b = 0,
    .point_c = 0,
    .trail_reach = 1.0f,
    .trail_tip = {80, 80, 128, 96},
    .trail_base = {0, 0, 128, 64},
    .hit_frame = 31,
    .end_frame = 82,
    .height = 17.0f,
    .ray_flags = 0,
    .ray_count = 60,
    .ray_tip = {0, 0, 192, 0},
    .ray_centre = {128, 128, 128, 192},
    .ray_rise = 1.5f,
    .ray_length = 1.5f,
    .ray_half_width = 0.5f,
    .ray_spin = 0.031415924f,
    .disc_life = 24,
    .disc_flags = 0x84,
    .disc_band = {0, 0, 128, 48},
    .disc_radius = 2.0f,
    .disc_width = 2.0f,
    .disc_growth = 1.3f,
    .flash_life = 8,
    .flash_delay = 0,
    .flash_radius = 40.0f,
    .short_sparks = false,
    .spark_texture = 1,
    .spark_colour = {64, 96, 192, 128},
    .spark_size = 1.6f,
    .spark_gravity = -0.05f,
    .blades = true,
    .blade_cell = 10,
    .blade_colour = {128, 96, 64, 128},
    .blade_turn = 1.0471976f,
    .light_colour = {255, 128, 96, 255},
};

}  // namespace

extern const uint32_t b071_work_size = kModule.work_size;

void b071_prolog() {}

void b071_epilog() { fx_timeline_light_epilog(); }

int32_t b071_main(void* work, int32_t command) { return fx_limb_blow_main(work, command, kModule); }
