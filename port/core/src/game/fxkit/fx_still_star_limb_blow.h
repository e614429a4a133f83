#pragma once
// The limb blow whose star of rays stands still at the target, 17 units up,
// under a halo and a flash, with sparks, blades and a warm light. The modules
// that strike it give their two points, their timing, the ribbon's colours,
// the sparks' colour and fall and their blades; the rest is one look.
#include "port/core/src/game/fxkit/fx_limb_blow.h"

struct FxStillStarLimbBlow {
    const FxPointBind* points;  // two: the ribbon's tip and base
    int32_t first_dust, second_dust;
    int32_t trail_frame;
    uint8_t trail_life;
    FxRgba trail_tip, trail_base;
    int32_t hit_frame, end_frame;
    FxRgba spark_colour;
    float spark_gravity;
    uint8_t blade_cell;
    FxRgba blade_colour;
    float blade_turn;
};

inline constexpr int32_t kFxStillStarTextures[] = {43, 38, 45};

constexpr FxLimbBlowModule fx_still_star_limb_blow(const FxStillStarLimbBlow& own) {
    return {
        .work_size = 11508,
        .textures = kFxStillStarTextures,
        .texture_count = 3,
        .points = own.points,
        .point_count = 2,
        .first_dust = own.first_dust,
        .second_dust = own.second_dust,
        .trail_frame = own.trail_frame,
        .trail_life = own.trail_life,
        .trail_mode = 0,
        .point_a = 1,
        .point_b = 0,
        .point_c = 0,
        .trail_reach = 1.0f,
        .trail_tip = own.trail_tip,
        .trail_base = own.trail_base,
        .hit_frame = own.hit_frame,
        .end_frame = own.end_frame,
        .height = 17.0f,
        .ray_flags = 0,
        .ray_count = 60,
        .ray_tip = {0, 0, 192, 0},
        .ray_centre = {128, 128, 128, 192},
        .ray_rise = 0.0f,
        .ray_length = 2.5f,
        .ray_half_width = 0.5f,
        .ray_spin = 0.0f,
        .disc_life = 24,
        .disc_flags = 0x80,
        .disc_band = {0, 0, 128, 64},
        .disc_radius = 2.0f,
        .disc_width = 2.0f,
        .disc_growth = 1.2f,
        .flash_life = 9,
        .flash_delay = 1,
        .flash_radius = 45.0f,
        .short_sparks = false,
        .spark_texture = 1,
        .spark_colour = own.spark_colour,
        .spark_size = 1.5f,
        .spark_gravity = own.spark_gravity,
        .blades = true,
        .blade_cell = own.blade_cell,
        .blade_colour = own.blade_colour,
        .blade_turn = own.blade_turn,
        .light_colour = {255, 128, 96, 255},
    };
}
