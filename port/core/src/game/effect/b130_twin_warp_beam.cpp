// b130: the attacker shimmers with ghost copies of itself while two fiery beams
// grow from two of its joints to where the target stood, spraying sparks at both
// ends, then leave it and run into the target under an orange light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_warp_beam_module.h"

namespace {

constexpr FxWarpBeamModule kModule = {
    .joints = {48, 31, 36},
    .beam_count = 2,
    .schedule = {.shoots = 80, .fade_first = 140, .fade_middle = 150, .fade_last = 160, .hit_cleared = 175,
                 .cap = 195},
    .warp_colour = {255, 128, 128},
    .warp_half_size = {25.0f, 35.0f},
    .warp_grow = {5.0f, 4.0f},
    .warp_front_echoes = 2,
    .beam =
        {
            .textures = {49, 37, 2},
            .glow_radii = {5, 10, 10, 20},
            .glow_centre = {255, 192, 160, 255},
            .glow_rim = {255, 32, 0, 128},
            .core_radius = 4.0f,
            .core_size = {128, 128},
            .core_cell = {32, 32},
            .core_colour = {128, 48, 16, 128},
            .ribbon_half_width = 2.0f,
            .ribbon_spine = {128, 96, 64, 128},
            .ribbon_edge = {128, 16, 0, 128},
            .ray_root = {1.0f, 1.5f},
            .ray_tip = {2.0f, 3.0f},
            .ray_root_rgb = {128, 112, 96},
            .ray_tip_rgb = {128, 32, 0},
            .flash_radius = 64.0f,
            .flash_width = 10.0f,
            .flash_outer_rgb = {128, 96, 64},
            .flash_inner_rgb = {255, 48, 0},
            .light_rgb = {255, 64, 0},
        },
    .rereads_warp_point = false,
    .spray_gate = FxFanGate::near_for_both,
};

}  // namespace

extern const uint32_t b130_work_size = 780;

void b130_prolog() {}

void b130_epilog() { fx_release_lights(1); }

int32_t b130_main(void* work, int32_t command) { return fx_warp_beam_main(work, command, kModule); }
