// b148: dust rises under the attacker, two ribbons trail from pairs of its
// joints, and the blow lands twice, eight units to either side of the target
// across the line from the attacker: at each point a ray burst, a growing
// flash, orange sparks rising on paths tilted to opposite sides, four warm
// streak bursts and tilted crossed quads; a large flash for two ticks, an
// orange light at the first point, dust in a ring and the camera shaken.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_twin_impact.h"

namespace {

constexpr int32_t kTextures[] = {43, 7, 45, 1, 38};
constexpr FxPointBind kPoints[] = {{0, 40}, {1, 41}, {2, 62}, {3, 63}};

constexpr FxTwinImpactModule kModule = {
    .work_size = 15212,
    .textures = kTextures,
    .points = kPoints,
    .streak_texture = 1,
    .first_dust = 19,
    .ribbon_tick = 32,
    .impact = 36,
    .second_dust = 36,
    .end = 88,
    .height = 15.0f,
    .first_side = -8.0f,
    .tilt = 0.5235988f,  // 30 degrees
    .ribbon_base = {16, 16, 192, 64},
    .point_flash_records = 3,
    .point_flash_life = 23,
    .point_flash_growth = 1.0f,
    .spark_lift = 1.5f,
    .streak_atlas_cell = 0,
    .streak_reach = 2.0f,
    .streak_half_width = 0.8f,
    .streak_width_step = 0.0f,
    .streak_tail_frames = 9,
    .streak_green_base = 64,
    .streak_head_blue = 48,
    .streak_tail_color = {160, 96, 48, 96},
    .quad_cell = 12,
    .quad_rise = 3.0f,
    .quad_colour = {96, 96, 192, 112},
    .flash_life = 2,
    .flash_flags = kFxRingOnTop | kFxRingNoFade,
    .flash_alpha = 192,
    .flash_radius = 60.0f,
    .light_at_first_blow = true,
    .light_colour = {255, 128, 96, 255},
    .shakes = true,
    .flashes_drawn_last = true,
};

}  // namespace

extern const uint32_t b148_work_size = kModule.work_size;

void b148_prolog() {}

void b148_epilog() { fx_timeline_light_epilog(); }

int32_t b148_main(void* work, int32_t command) { return fx_twin_impact_main(work, command, kModule); }
