#pragma once
// The twin impact of b103 and b148: dust under the attacker, two ribbons from
// pairs of its joints, and the blow landing at two points either side of the
// target across the line from the attacker, each with a ray burst, a growing
// flash, sparks, streak bursts and crossed quads; then a large flash, a point
// light, dust in a ring and, in one of them, the camera shaken. The modules
// differ in the values below. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

struct FxTwinImpactModule {
    uint32_t work_size;
    const int32_t* textures;  // five
    const FxPointBind* points;  // four: the two ribbons' edges
    int32_t streak_texture;  // the `tex` entry
    int32_t first_dust, ribbon_tick, impact, second_dust, end;
    float height;  // of the blows above the target's centre
    // The first blow's offset across the line; the second stands opposite.
    float first_side;
    // Radians about z, times the facing: the first blow's sparks and quads lean
    // so, the second's the other way; 0 leans nothing.
    float tilt;
    FxRgba ribbon_base;
    // How many of the flash records the growing flashes may take.
    int32_t point_flash_records;
    uint8_t point_flash_life;
    float point_flash_growth;
    float spark_lift;
    uint8_t streak_atlas_cell;
    float streak_reach, streak_half_width, streak_width_step;
    uint8_t streak_tail_frames;
    uint8_t streak_green_base;
    uint8_t streak_head_blue;
    FxRgba streak_tail_color;
    uint8_t quad_cell;
    float quad_rise;
    FxRgba quad_colour;
    uint8_t flash_life, flash_flags;
    uint8_t flash_alpha;
    float flash_radius;
    // The light at the first blow instead of on the target, the target's centre
    // then read only when a flash record is free.
    bool light_at_first_blow;
    FxRgba light_colour;
    bool shakes;  // the camera, 12 ticks
    bool flashes_drawn_last;  // after the rays and quads instead of before them
};

int32_t fx_twin_impact_main(void* work, int32_t command, const FxTwinImpactModule& m);
