// b098: streaks gather on the attacker, rays and a shock ring open, and 16
// orange arcs bulge out on their way to the target, bursting where they land.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_arc_volley.h"

namespace {

// Holds a table of numbers for arc_volley_module_main, which does the work: colours in look, the
// opening streaks in gather and the timing in the fields at the end. From gather_finish_from to
// finish_from the thresholds climb, 35, 60, 78, 116, so each stage opens before the next.
constexpr ArcVolleyModule kModule = {
    .look =
        {
            .arc_core_colour = {0x80, 0x75, 0x70, 0x80},
            .arc_edge_colour = {0x80, 0x40, 0x10, 0x80},
            .tip_centre_rgb = {0x80, 0x75, 0x70},
            .tip_edge_rgb = {0x80, 0x40, 0x10},
            .impact_outer = {0x80, 0x70, 0x60},
            .impact_inner = {0x80, 0x40, 0x10},
            .spark_near = {0x80, 0x70, 0x60},
            .spark_far = {0x80, 0x40, 0x10},
            .glow_centre_rgb = {0xFF, 0xE0, 0xD0},
            .glow_edge_rgb = {0xFF, 0x40, 0x10},
            .ray_width_in = 0.0f,
            .ray_width_out = 2.0f,
            .ray_near_colour = {0x80, 0x75, 0x70},
            .ray_far_colour = {0x80, 0x40, 0x10},
            .ray_alpha = 0x80,
            .ring_outer = {0x80, 0x60, 0x60},
            .ring_inner = {0x80, 0x40, 0x10},
            .light_colour = {0xFF, 0x40, 0x10},
        },
    .gather =
        {
            .stagger = 160,
            .base_speed = 768,
            .acceleration = 50,
            .radius = 24.0f,
            .half_width = 0.4f,
            .spare_size = 0.1f,
            .trail_step = 1024,
            .head_colour = {0x80, 0x40, 0x40, 0xFF},
            .tail_colour = {0x80, 0x40, 0x40, 0xFF},
        },
    .owner_joint = 64,
    .actor_until = 139,
    .first_update = 0,
    .gather_finish_from = 35,
    .rays_from = 60,
    .flying_from = 78,
    .finish_from = 116,
};

}  // namespace

// The same 3052 bytes as b101, which runs the same driver with another table, so a change of size
// concerns both.
extern const uint32_t b098_work_size = 3052;

void b098_prolog() {}

void b098_epilog() { fx_release_lights(1); }

// kModule is constexpr, so it describes the effect and cannot carry anything from one call to the
// next.
int32_t b098_main(void* work, int32_t command) { return arc_volley_module_main(work, command, kModule); }
