// b101: b098's arc volley in green, charging later and landing faster.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_arc_volley.h"

namespace {

// Gives arc_volley_module_main the same fields as b098 with other values, so the two effects
// differ in data alone. The stages after the gathering lie closer together: rays_from is 4 past
// gather_finish_from, where b098 leaves 25, and finish_from is 30 past flying_from, where b098
// leaves 38.
constexpr ArcVolleyModule kModule = {
    .look =
        {
            .arc_core_colour = {0x60, 0x80, 0x70, 0x80},
            .arc_edge_colour = {0x00, 0x80, 0x20, 0x80},
            .tip_centre_rgb = {0x60, 0x80, 0x70},
            .tip_edge_rgb = {0x00, 0x80, 0x20},
            .impact_outer = {0x60, 0x80, 0x70},
            .impact_inner = {0x00, 0x80, 0x20},
            .spark_near = {0x70, 0x80, 0x80},
            .spark_far = {0x00, 0x80, 0x40},
            .glow_centre_rgb = {0x70, 0x80, 0x80},
            .glow_edge_rgb = {0x00, 0x80, 0x40},
            .ray_width_in = 0.5f,
            .ray_width_out = 1.5f,
            .ray_near_colour = {0x70, 0x80, 0x80},
            .ray_far_colour = {0x00, 0x80, 0x40},
            .ray_alpha = 0xFF,
            .ring_outer = {0x70, 0x80, 0x80},
            .ring_inner = {0x00, 0x80, 0x40},
            .light_colour = {0x00, 0xFF, 0x80},
        },
    .gather =
        {
            .stagger = 160,
            .base_speed = 1024,
            .acceleration = 80,
            .radius = 24.0f,
            .half_width = 0.4f,
            .spare_size = 0.1f,
            .trail_step = 1024,
            .head_colour = {0x40, 0x80, 0x80, 0xFF},
            .tail_colour = {0x00, 0x80, 0x40, 0xFF},
        },
    .owner_joint = 92,
    .actor_until = 109,
    .first_update = 18,
    .gather_finish_from = 40,
    .rays_from = 44,
    .flying_from = 80,
    .finish_from = 110,
};

}  // namespace

extern const uint32_t b101_work_size = 3052;

void b101_prolog() {}

void b101_epilog() { fx_release_lights(1); }

// The driver is shared with b098: a change inside it reaches both effects, while an edit to
// kModule stays with this one.
int32_t b101_main(void* work, int32_t command) { return arc_volley_module_main(work, command, kModule); }
