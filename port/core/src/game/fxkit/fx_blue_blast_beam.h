#pragma once
// The blue blast beam and its gathering streaks, drawn alike by the modules
// that fire it; they differ in their joints and schedule, and one of them
// leaves out the spare texture and the streaks' spare size.
#include "port/core/src/game/fxkit/fx_blast_beam.h"

inline constexpr BlastBeamLook kFxBlueBlastBeamLook = {
    .tube_radius = 6.0f,
    .tube_colour = {0x30, 0x30, 0x80, 0x80},
    .core_width = 4.0f,
    .core_colour_centre = {0x70, 0x70, 0x80, 0x80},
    .core_colour_edge = {0x00, 0x20, 0x80, 0x80},
    .disc_inner = 10.0f,
    .disc_outer = 24.0f,
    .disc_colour_centre = {0xD0, 0xD0, 0xFF, 0xFF},
    .disc_colour_rim = {0x00, 0x20, 0xFF, 0x80},
    .band_width_outer = 4.0f,
    .band_colour_mid = {0x60, 0x70, 0x80, 0x80},
    .band_colour_side = {0x00, 0x20, 0x80, 0x80},
    .burst_radius = 40.0f,
    .ray_width_outer = 4.0f,
    .ray_colour_inner = {0x70, 0x70, 0x80},
    .ray_colour_outer = {0x00, 0x40, 0xFF},
    .shock_radius = 64.0f,
    .shock_width = 3.0f,
    .shock_colour_mid = {0x50, 0x60, 0x80},
    .shock_colour_side = {0x00, 0x10, 0xFF},
    .light_rgb = {0x00, 0x40, 0xFF},
};

inline constexpr GatherValues kFxBlueBlastGather = {
    .stagger = 176,
    .base_speed = 256,
    .acceleration = 100,
    .radius = 32.0f,
    .half_width = 0.8f,
    .spare_size = 0.3f,
    .trail_step = 1536,
    .head_colour = {0x40, 0x40, 0x80, 0xFF},
    .tail_colour = {0x40, 0x40, 0x80, 0xFF},
};
