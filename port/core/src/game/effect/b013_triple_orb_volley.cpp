// b013: b006's orb volley from the middle of three points of the attacker,
// quicker and smaller, with an earlier impact.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_orb_module.h"

namespace {

// Keeps the whole effect as one constant table and passes it, with the caller's work block and
// command, to the shared orb module, so nothing here changes between calls. joint_count has to
// match the three entries of joints. The frame numbers rise from gather_stop at 28 through
// volley_from at 40 and impact_from at 60 to finish_from at 120, which leaves 12 frames between
// the gathering and the volley.
const FxOrbModule kModule = {
    .volley = {.puff_texture = 41, .orb_speed = 768, .orb_spacing = 0x400, .orb_radius_in = 1.0f,
               .orb_radius_out = 2.0f, .orb_grow = 8.0f, .spark_speed = 0x1152, .spark_spin = 0x80,
               .spark_r_base = 0.5f, .spark_r_grow = 0.5f, .spark_r_wave = 1.0f, .spark_size_base = 2.0f,
               .spark_size_grow = 2.0f, .spark_size_wave = 1.0f, .spark_rgb = {0xFF, 0x50, 0x10}},
    .gather = {.first = {.speed = 512, .accel = 60, .spin = 512, .radius = 24.0f, .size_wobble = 0.4f,
                         .size_base = 0.8f, .colour = {0x80, 0x80, 0x80, 0x80}},
               .second = {.speed = 512, .accel = 60, .spin = 0, .radius = 12.0f, .size_wobble = 3.0f,
                          .size_base = 8.0f, .colour = {0x60, 0x50, 0x40, 0x10}},
               .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 16, .cell_w = 16, .cell_h = 16},
    .joints = {31, 32, 33},
    .joint_count = 3,
    .gather_stop = 28,
    .volley_from = 40,
    .impact_from = 60,
    .no_restart_from = 100,
    .finish_from = 120,
};

}  // namespace

extern const uint32_t b013_work_size = 9336;

void b013_prolog() {}

void b013_epilog() { fx_release_lights(1); }

int32_t b013_main(void* work, int32_t command) { return fx_orb_module_main(work, command, kModule); }
