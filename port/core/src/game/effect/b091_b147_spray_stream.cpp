// b091: a red spray of animated squares flies from the attacker to the
// target, sparks and haze burst from the attacker, and rings and rays open
// at the target once the spray arrives.
// b147: the same from three joints, under a denser haze: orange sparks spray
// from the joints under an orange light, then a stream of animated purple
// particles flows from them to the target, spreading wider and growing less,
// and the rings and streaks that open there once the first one arrives leave
// 1024 higher; the effect ends with the last particle.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_spray_aura.h"

namespace {

constexpr SprayAuraModule kB091 = {
    .joint = 19,
    .spray_flying_from = 55,
    .spray_fade_after = 124,
    .burst_fade_from = 140,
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
    .haze_color = {0x80, 0x75, 0x70, 0x06},
};

constexpr BurstShape kB147Impact = [] {
    BurstShape shape = kBurstLarge;
    shape.ray_pitch_base = 10911;
    return shape;
}();

constexpr SprayAuraModule kB147 = [] {
    SprayAuraModule m = kB091;
    m.joint = 20;
    m.more_joints[0] = 30, m.more_joints[1] = 40;
    m.emitter_count = 3;
    m.spray_flying_from = 50;
    m.spray_fade_after = 154;
    m.burst_fade_from = 170;
    m.haze_color.a = 0x0A;
    m.spread_grow = 10.0f;
    m.size_grow = 4.0f;
    m.jitter_across_emitters = false;
    m.burst_shape = &kB147Impact;
    m.ends_with_spray = true;
    return m;
}();

}  // namespace

extern const uint32_t b091_work_size = 780;
extern const uint32_t b147_work_size = 780;

void b091_prolog() {}
void b147_prolog() {}

void b091_epilog() { fx_release_lights(2); }
void b147_epilog() { fx_release_lights(2); }

int32_t b091_main(void* work, int32_t command) { return spray_aura_module_main(work, command, kB091); }
int32_t b147_main(void* work, int32_t command) { return spray_aura_module_main(work, command, kB147); }
