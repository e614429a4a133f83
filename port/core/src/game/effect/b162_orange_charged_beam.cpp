// b162: an orange flare charges at the attacker while motes and sparks stream
// in, a thick beam in a wide tube shoots to where the target stood, and
// strands, motes, sparks and picture-bending lens rings burst there.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_charged_beam_module.h"

namespace {

const FxChargedBeamModule kModule = {
    .joint = 14,
    .cap = 240,
    .schedule = {.burst_gathers = 70, .beam_charges = 80, .beam_shoots = 100, .burst_restarts = 105,
                 .beam_fade_first = 170, .beam_fade_middle = 180, .beam_fade_last = 190, .burst_fades = 200,
                 .hit_cleared = 220},
    .near_fan_radius = 64.0f,
    .far_fan_radius = 96.0f,
    .look = {.far_glow = true, .far_glow_offset = 40.0f * 3, .core_offset = 10.0f, .far_fan = true},
    .beam = {.textures = {18, 37, 2},
             .glow_radii = {20, 40, 20, 40},
             .glow_centre = {255, 160, 160, 255},
             .glow_rim = {255, 32, 0, 128},
             .core_radius = 15.0f,
             .core_size = {64, 64},
             .core_cell = {16, 16},
             .core_colour = {255, 64, 0, 128},
             .ribbon_half_width = 8.0f,
             .ribbon_spine = {96, 80, 80, 128},
             .ribbon_edge = {255, 48, 16, 128},
             .ray_root = {2.0f, 3.0f},
             .ray_tip = {4.0f, 6.0f},
             .ray_root_rgb = {128, 96, 96},
             .ray_tip_rgb = {255, 48, 16},
             .flash_radius = 150.0f,
             .flash_width = 30.0f,
             .flash_outer_rgb = {128, 64, 64},
             .flash_inner_rgb = {255, 48, 16},
             .light_rgb = {255, 48, 16}},
    .burst = {.start = {80.0f, 0.8f, {255, 192, 128, 96}, {64.0f, 84.0f}, {128, 255, 112, 192, 96, 160, 0, 128},
                        0x480, {80, 20, 30, 16}, {128, 64, 32, 24}, {8, 16, 20}, 0x487, 8.0f, 96.0f},
              .restart = {128.0f, 0.8f, {255, 192, 128, 96}, {128.0f, 168.0f},
                          {255, 255, 96, 160, 64, 160, 0, 128}, 0x280, {80, 20, 30, 16}, {128, 64, 32, 64},
                          {16, 20, 24}, 0x487, 8.0f, 96.0f},
              .mote_cell_table = {96, 32, 64, 0, 0, 32, 0, 32, 32, 32, 32, 32, 32, 32, 32, 32},
              .echo_by_alpha = true},
};

}  // namespace

extern const uint32_t b162_work_size = 1224;

void b162_prolog() {}

void b162_epilog() { fx_release_lights(1); }

int32_t b162_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kModule); }
