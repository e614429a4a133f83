// b175: purple streaks rush in onto the attacker's hand, a disc, a burst of
// rays and a shock ring grow there, then a textured tube with a bright core
// line shoots to where the target stood with rings running along it, a larger
// disc and burst open where it lands, and the beam slides into the target as
// it fades; a violet light follows the charge and then the beam's head.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ray_module.h"

namespace {

constexpr FxRayModule kModule = {
    .joint = 89,
    .schedule = {.streaks_from = 20,
                 .ray_from = 35,
                 .streaks_stop_from = 50,
                 .ray_grows_from = 60,
                 .ray_fades_from = 88,
                 .ray_gate = kEffectPhaseFadeLast},
    .streaks = {160, 512, 80, 32.0f, 0.8f, 1024, {96, 64, 128, 255}, {96, 64, 128, 255}},
    // The target's burst is the arrival scale (2.5) times the attacker's.
    .ray =
        {
            .tube_near_color = {96, 48, 128, 128},
            .tube_far_color = {96, 48, 128, 128},
            .core_glow_factor = 6.0f,
            .core_color = {117, 112, 128, 128},
            .core_edge_color = {96, 32, 128, 128},
            .disc_color = {224, 208, 255, 255},
            .disc_rim_color = {128, 32, 255},
            .ring_radius = 6.0f,
            .ring_width = {1.0f, 3.0f},
            .ring_mid_color = {117, 112, 128, 128},
            .ring_edge_color = {96, 32, 128, 128},
            .burst_radius_full = 40.0f,
            .burst_width_base = {1.0f, 4.0f},
            .burst_radius = {40.0f, 100.0f},
            .burst_width = {1.0f, 2.5f, 4.0f, 10.0f},
            .burst_colors = {120, 120, 112, 112, 128, 128, 128, 128, 64, 64, 255, 255},
            .shock_radius_full = 64.0f,
            .shock_outer_rgb = {112, 96, 128},
            .shock_inner_rgb = {128, 16, 255},
            .light_rgb = {128, 64, 255},
        },
};

}  // namespace

extern const uint32_t b175_work_size = 1284;

void b175_prolog() {}

void b175_epilog() { fx_release_lights(1); }

int32_t b175_main(void* work, int32_t command) { return fx_ray_module_main(work, command, kModule); }
