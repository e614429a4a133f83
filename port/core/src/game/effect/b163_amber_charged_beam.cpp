// b163: b162's charged beam in amber, thinner and on a faster schedule.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_charged_beam_module.h"

namespace {

const FxChargedBeamModule kModule = {
    .joint = 35,
    .cap = 180,
    .schedule = {.burst_gathers = 30, .beam_charges = 40, .beam_shoots = 54, .burst_restarts = 63,
                 .beam_fade_first = 130, .beam_fade_middle = 140, .beam_fade_last = 150, .burst_fades = 160,
                 .hit_cleared = 170},
    .near_fan_radius = 64.0f,
    .far_fan_radius = 96.0f,
    .look = {.far_glow = true, .far_glow_offset = 40.0f * 3, .core_offset = 10.0f, .far_fan = true},
    .beam = {.textures = {18, 37, 2},
             .glow_radii = {20, 40, 20, 40},
             .glow_centre = {255, 160, 160, 255},
             .glow_rim = {255, 64, 0, 128},
             .core_radius = 12.0f,
             .core_size = {64, 64},
             .core_cell = {16, 16},
             .core_colour = {128, 64, 0, 128},
             .ribbon_half_width = 5.0f,
             .ribbon_spine = {96, 80, 80, 128},
             .ribbon_edge = {255, 64, 0, 128},
             .ray_root = {2.0f, 3.0f},
             .ray_tip = {4.0f, 6.0f},
             .ray_root_rgb = {128, 112, 112},
             .ray_tip_rgb = {255, 96, 16},
             .flash_radius = 150.0f,
             .flash_width = 30.0f,
             .flash_outer_rgb = {128, 64, 48},
             .flash_inner_rgb = {255, 96, 16},
             .light_rgb = {255, 128, 16}},
    .burst = {.start = {80.0f, 0.8f, {255, 192, 128, 96}, {64.0f, 84.0f}, {128, 255, 112, 192, 96, 160, 0, 128},
                        0x480, {80, 20, 30, 16}, {128, 96, 48, 24}, {8, 16, 16}, 0x487, 8.0f, 96.0f},
              .restart = {80.0f, 0.8f, {255, 192, 128, 96}, {128.0f, 168.0f},
                          {128, 255, 112, 192, 96, 160, 0, 128}, 0x280, {80, 20, 30, 16}, {128, 80, 48, 32},
                          {16, 20, 24}, 0x487, 8.0f, 96.0f},
              .mote_cell_table = {96, 32, 64, 0, 0, 32, 0, 32, 32, 32, 32, 32, 32, 32, 32, 32},
              .echo_by_alpha = true},
};

}  // namespace

extern const uint32_t b163_work_size = 1224;

void b163_prolog() {}

void b163_epilog() { fx_release_lights(1); }

int32_t b163_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kModule); }
