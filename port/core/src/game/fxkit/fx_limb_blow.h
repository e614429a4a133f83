#pragma once
// The one-blow template of five timeline modules: dust twice at the attacker's
// feet and a ribbon after its limb while it winds up, then at the target a star
// of rays under a halo and a wide flash, a hundred bouncing sparks, a clump of
// tilted blades (or none) and a point light. The modules differ in the numbers
// below. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

struct FxLimbBlowModule {
    uint32_t work_size;
    const int32_t* textures;
    int32_t texture_count;
    const FxPointBind* points;
    int32_t point_count;
    int32_t first_dust, second_dust;  // frames of the kind 1 and the kind 0 burst
    int32_t trail_frame;
    uint8_t trail_life;
    uint8_t trail_mode;  // 1: the tip between points a and b, the base on c
    uint8_t point_a, point_b, point_c;
    float trail_reach;
    FxRgba trail_tip, trail_base;
    int32_t hit_frame, end_frame;
    float height;  // of the burst at the target
    uint8_t ray_flags;
    uint8_t ray_count;
    FxRgba ray_tip, ray_centre;
    float ray_rise, ray_length, ray_half_width, ray_spin;
    uint8_t disc_life, disc_flags;
    FxRgba disc_band;
    float disc_radius, disc_width, disc_growth;
    uint8_t flash_life, flash_delay;
    float flash_radius;
    // Sparks that live 28 to 35 ticks after up to 7, instead of 36 after up to 15.
    bool short_sparks;
    int32_t spark_texture;  // the `tex` entry
    FxRgba spark_colour;
    float spark_size, spark_gravity;
    bool blades;
    uint8_t blade_cell;
    FxRgba blade_colour;
    float blade_turn;  // radians about z, times the facing
    FxRgba light_colour;
};

int32_t fx_limb_blow_main(void* work, int32_t command, const FxLimbBlowModule& m);
