// b147: orange sparks spray from three joints of the attacker under an orange
// light, then a stream of animated purple particles flows from the same joints
// to the target, and tilted rings and streaks open there once the first one
// arrives; the effect ends with the last particle.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_spray_aura.h"

namespace {

// The impact's streaks leave 1024 higher than the large burst's.
constexpr BurstShape kImpact = [] {
    BurstShape shape = kBurstLarge;
    shape.ray_pitch_base = 10911;
    return shape;
}();

constexpr SprayAuraModule kModule = {
    .joint = 20,
    .spray_flying_from = 50,
    .spray_fade_after = 154,
    .burst_fade_from = 170,
    .aura_fade_from = 155,
    .streak_texture = 46,
    .tex_w = 128,
    .tex_h = 64,
    .u_step = 32,
    .v_span = 64,
    .streak_color = {0x80, 0x30, 0x80, 0x40},
    .spray_light = {0xFF, 0x20, 0x00},
    .burst =
        {
            .ring_mid = {0x80, 0x50, 0x40},
            .ring_edge = {0x80, 0x50, 0x40},
            .ray_inner = {0x80, 0x20, 0x00},
            .ray_outer = {0x80, 0x40, 0x20},
            .light = {0xFF, 0x20, 0x00},
        },
    .spark_color = {0x80, 0x30, 0x00, 0x80},
    .haze_color = {0x80, 0x75, 0x70, 0x0A},
    .more_joints = {30, 40},
    .emitter_count = 3,
    .spread_grow = 10.0f,
    .size_grow = 4.0f,
    .jitter_across_emitters = false,
    .burst_shape = &kImpact,
    .ends_with_spray = true,
};

}  // namespace

extern const uint32_t b147_work_size = 780;

void b147_prolog() {}

void b147_epilog() { fx_release_lights(2); }

int32_t b147_main(void* work, int32_t command) { return spray_aura_module_main(work, command, kModule); }
