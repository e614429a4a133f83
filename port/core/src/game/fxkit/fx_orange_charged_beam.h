#pragma once
// The orange charged beam: its schedule on a 240-frame cap and the values of
// its beam, shared by the modules that fire it from the attacker's joint 14.
#include "port/core/src/game/fxkit/fx_charged_beam_module.h"

inline constexpr FxChargedBeamSchedule kFxOrangeBeamSchedule = {
    .burst_gathers = 70, .beam_charges = 80, .beam_shoots = 100, .burst_restarts = 105, .beam_fade_first = 170,
    .beam_fade_middle = 180, .beam_fade_last = 190, .burst_fades = 200, .hit_cleared = 220};

inline constexpr FxBeamValues kFxOrangeBeam = {
    .textures = {18, 37, 2},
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
    .light_rgb = {255, 48, 16},
};
