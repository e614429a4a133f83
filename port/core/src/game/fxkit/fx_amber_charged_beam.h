#pragma once
// The amber charged beam: its joint, its schedule on a 180-frame cap and the
// values of its beam, shared by the modules that fire it from the attacker's
// joint 35.
#include "port/core/src/game/fxkit/fx_charged_beam_module.h"

inline constexpr int32_t kFxAmberBeamJoint = 35;
inline constexpr int32_t kFxAmberBeamCap = 180;

inline constexpr FxChargedBeamSchedule kFxAmberBeamSchedule = {
    .burst_gathers = 30, .beam_charges = 40, .beam_shoots = 54, .burst_restarts = 63, .beam_fade_first = 130,
    .beam_fade_middle = 140, .beam_fade_last = 150, .burst_fades = 160, .hit_cleared = 170};

inline constexpr FxBeamValues kFxAmberBeam = {
    .textures = {18, 37, 2},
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
    .light_rgb = {255, 128, 16},
};
