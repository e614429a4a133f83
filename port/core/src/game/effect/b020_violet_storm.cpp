// b020: b018's storm in violet, with quicker streaks from the attacker's
// point, bolts from frame 36 and an early stop.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

// All of this effect's behaviour is data: b020_main hands the same const table to the shared
// module on each call, so anything that changes from frame to frame has to be kept in the work
// block. joint_count and stage_count say how many entries of their lists are in use and must be
// changed together with them. The second joint slot lies outside the count, and the last stage, at
// frame 80, comes one frame after actor_until.
const FxStormModule kModule = {
    .storm = {.bolt_stagger = 2368,
              .bolt_width = 0.5f,
              .bolt_core_rgba = {0x75, 0x70, 0x80, 0x80},
              .bolt_edge_rgba = {0x40, 0x20, 0x80, 0x80},
              .halo_core_rgba = {0x80, 0x70, 0x80, 0x80},
              .halo_edge_rgb = {0x40, 0x00, 0x80},
              .halo_edge_alpha = 0x80,
              .halo_pulse = 1.05f,
              .halo_step = 768,
              .disc_inner_size = 40.0f,
              .disc_edge_rgb = {0x70, 0x60, 0x80},
              .disc_inner_rgb = {0x40, 0x00, 0x80},
              .disc_step = 768,
              .spark_step = 1024,
              .spark_base_width = {0.5f, 1.25f},
              .spark_tip_width = {1.5f, 3.75f},
              .spark_core_rgb = {0x75, 0x70, 0x80},
              .spark_tip_rgb = {0x40, 0x20, 0xFF},
              .spark_alpha = 0xFF,
              .flare_core_rgba = {0xE0, 0xD0, 0xFF, 0x80},
              .flare_edge_rgb = {0x40, 0x20, 0xFF},
              .star_base_max = 0.0f,
              .star_tip_max = 1.0f,
              .star_length = 20.0f,
              .star_core_rgb = {0x60, 0x50, 0x70},
              .star_tip_rgb = {0x40, 0x20, 0x80},
              .star_alpha = 0x80,
              .ring_outer_rgb = {0x70, 0x60, 0x80},
              .ring_inner_rgb = {0x40, 0x00, 0x80},
              .light_rgb = {0x40, 0x00, 0xFF}},
    .converge = {160, 1024, 80, 24.0f, 0.4f, 1024, {0x60, 0x40, 0x80, 0xFF}, {0x60, 0x20, 0x80, 0xFF}},
    .joints = {18, 0},
    .joint_count = 1,
    .actor = FxStormActor::point_after_aim,
    .actor_until = 79,
    .converge_from = 0,
    .storm_from = 0,
    .converge_stop = 15,
    .stages = {{36, 4}, {80, kEffectPhaseFadeLast}},
    .stage_count = 2,
    .ending = {.cap = 300, .rule = FxCap::exactly, .hit_answer = kFxHit},
};

}  // namespace

// A const at namespace scope is private to its file by default; extern is what lets other files
// link to this size.
extern const uint32_t b020_work_size = 3052;

void b020_prolog() {}

// The lights are given back here and not in b020_main, so ending the effect includes calling this.
void b020_epilog() { fx_release_lights(1); }

// Neither the work block nor the command is looked at here, and the module's result is returned
// unchanged.
int32_t b020_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
