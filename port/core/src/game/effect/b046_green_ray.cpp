// b046: green streaks gather into the attacker, a disc, a burst of rays and a
// shock ring grow there, then a textured tube with a bright core line shoots
// to the target with rings running along it, and a larger disc and burst open
// where it lands; a green light follows the attack.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ray_module.h"

namespace {

constexpr FxRayModule kModule = {
    .joint = 17,
    .schedule = {.streaks_from = 0,
                 .ray_from = 0,
                 .streaks_stop_from = 30,
                 .ray_grows_from = 61,
                 .ray_fades_from = 100,
                 .ray_gate = kEffectPhaseEnded},  // the ray is updated whatever its phase
    .streaks = {160, 512, 80, 32.0f, 0.8f, 1024, {96, 128, 96, 255}, {16, 128, 0, 255}},
    .ray =
        {
            .tube_near_color = {32, 128, 16, 128},
            .tube_far_color = {32, 128, 0, 128},
            .core_glow_factor = 5.0f,
            .core_color = {112, 128, 112, 128},
            .core_edge_color = {32, 128, 0, 128},
            .disc_color = {208, 255, 208, 255},
            .disc_rim_color = {32, 255, 0},
            .ring_radius = 4.0f,
            .ring_width = {1.0f, 2.0f},
            .ring_mid_color = {112, 128, 96, 128},
            .ring_edge_color = {32, 128, 0, 128},
            .burst_radius_full = 32.0f,
            .burst_width_base = {0.5f, 2.0f},
            .burst_radius = {32.0f, 80.0f},
            .burst_width = {0.5f, 1.25f, 2.0f, 5.0f},
            .burst_colors = {112, 112, 128, 128, 112, 112, 64, 64, 255, 255, 0, 0},
            .shock_radius_full = 48.0f,
            .shock_outer_rgb = {96, 128, 64},
            .shock_inner_rgb = {32, 255, 0},
            .light_rgb = {32, 255, 0},
        },
};

}  // namespace

extern const uint32_t b046_work_size = 1284;

void b046_prolog() {}

void b046_epilog() { fx_release_lights(1); }

int32_t b046_main(void* work, int32_t command) { return fx_ray_module_main(work, command, kModule); }
