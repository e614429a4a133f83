// b103: dust rises under the attacker as it sets off, two ribbons trail from
// pairs of its joints through the swing, and the blow lands twice, six units to
// either side of the target across the line from the attacker: at each point a
// ray burst, a flash that grows outward, orange sparks flying up (a few down),
// four streak bursts and crossed quads; a large flash and a green light on the
// target, and dust again in a full ring.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_twin_impact.h"

namespace {

constexpr int32_t kTextures[] = {43, 7, 45, 1, 38};
constexpr FxPointBind kPoints[] = {{0, 15}, {1, 19}, {2, 60}, {3, 64}};

constexpr FxTwinImpactModule kModule = {
    .work_size = 15176,
    .textures = kTextures,
    .points = kPoints,
    .streak_texture = 2,
    .first_dust = 15,
    .ribbon_tick = 22,
    .impact = 32,
    .second_dust = 33,
    .end = 81,
    .height = 17.0f,
    .first_side = 6.0f,
    .tilt = 0.0f,
    .ribbon_base = {0, 128, 0, 64},
    // The growing flashes take records 0 and 1 only; 2 is the large one's.
    .point_flash_records = 2,
    .point_flash_life = 22,
    .point_flash_growth = 0.8f,
    .spark_lift = 1.45f,
    .streak_atlas_cell = 13,
    .streak_reach = 1.8f,
    .streak_half_width = 0.6f,
    .streak_width_step = 0.02f,
    .streak_tail_frames = 12,
    .streak_green_base = 128,
    .streak_head_blue = 128,
    .streak_tail_color = {0, 128, 0, 96},
    .quad_cell = 13,
    .quad_rise = 2.5f,
    .quad_colour = {96, 192, 96, 112},
    .flash_life = 8,
    .flash_flags = kFxRingOnTop,
    .flash_alpha = 255,
    .flash_radius = 45.0f,
    .light_at_first_blow = false,
    .light_colour = {96, 255, 96, 255},
    .shakes = false,
    .flashes_drawn_last = false,
};

}  // namespace

extern const uint32_t b103_work_size = kModule.work_size;

void b103_prolog() {}

void b103_epilog() { fx_timeline_light_epilog(); }

int32_t b103_main(void* work, int32_t command) { return fx_twin_impact_main(work, command, kModule); }
