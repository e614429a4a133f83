// b006: sparks fall into the attacker, then strands of glowing orbs fly to
// where the target stood and set off streaks, puffs and an orange light there.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_orb_module.h"

namespace {

// A joint_count of 1 means that only 122 counts in joints, and the zeros fill the array. The stage
// thresholds rise in order, 52, 65, 90, 180 and 220, which leaves 13 between the end of the
// gathering and the volley and 25 more before the impact. The two gather layers share speed and
// acceleration but not spin, 512 against 0.
const FxOrbModule kModule = {
    .volley = {.puff_texture = 40, .orb_speed = 640, .orb_spacing = 0x800, .orb_radius_in = 2.0f,
               .orb_radius_out = 4.0f, .orb_grow = 4.0f, .spark_speed = 0x700, .spark_spin = 0x100,
               .spark_r_base = 1.0f, .spark_r_grow = 2.0f, .spark_r_wave = 1.0f, .spark_size_base = 4.0f,
               .spark_size_grow = 4.0f, .spark_size_wave = 2.0f, .spark_rgb = {0xFF, 0x40, 0x20}},
    .gather = {.first = {.speed = 256, .accel = 30, .spin = 512, .radius = 24.0f, .size_wobble = 0.8f,
                         .size_base = 1.0f, .colour = {0x80, 0x50, 0x70, 0xFF}},
               .second = {.speed = 256, .accel = 30, .spin = 0, .radius = 12.0f, .size_wobble = 3.0f,
                          .size_base = 8.0f, .colour = {0x60, 0x70, 0x80, 0x10}},
               .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 32, .cell_w = 32, .cell_h = 32},
    .joints = {122, 0, 0},
    .joint_count = 1,
    .gather_stop = 52,
    .volley_from = 65,
    .impact_from = 90,
    .no_restart_from = 180,
    .finish_from = 220,
};

}  // namespace

extern const uint32_t b006_work_size = 9336;

void b006_prolog() {}

void b006_epilog() { fx_release_lights(1); }

// The command is handed on untouched, so starting, ticking and ending are decided by the shared
// routine and the table above.
int32_t b006_main(void* work, int32_t command) { return fx_orb_module_main(work, command, kModule); }
