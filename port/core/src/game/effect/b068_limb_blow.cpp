// b068: dust twice at the attacker's feet and a late, short ribbon after
// its limb, then at the target a still star of rays, halos, sparks, blades
// leaning 100 degrees and a warm light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_limb_blow.h"

namespace {

constexpr int32_t kTextures[] = {43, 38, 45};
constexpr FxPointBind kPoints[] = {{0, 42}, {1, 43}};

constexpr FxLimbBlowModule kModule = {
    .work_size = 11508,
    .textures = kTextures,
    .texture_count = 3,
    .points = kPoints,
    .point_count = 2,
    .first_dust = 19,
    .second_dust = 37,
    .trail_frame = 32,
    .trail_life = 16,
    .trail_mode = 0,
    .point_a = 1,
    .point_b = 0,
    .point_c = 0,
    .trail_reach = 1.0f,
    .trail_tip = {80, 80, 128, 96},
    .trail_base = {96, 96, 0, 64},
    .hit_frame = 33,
    .end_frame = 80,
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
    .spark_colour = {192, 96, 64, 128},
    .spark_size = 1.5f,
    .spark_gravity = -0.04f,
    .blades = true,
    .blade_cell = 10,
    .blade_colour = {128, 96, 64, 128},
    .blade_turn = -1.7453293f,
    .light_colour = {255, 128, 96, 255},
};

}  // namespace

extern const uint32_t b068_work_size = kModule.work_size;

void b068_prolog() {}

void b068_epilog() { fx_timeline_light_epilog(); }

int32_t b068_main(void* work, int32_t command) { return fx_limb_blow_main(work, command, kModule); }
