// b018: streaks gather between the attacker's hands, a flare and a light build
// there, and sixteen bolts shoot to the targets, each impact spreading a disc
// and a burst of sparks, until the storm stops and fades.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

// Describes a storm effect entirely as data: the table sets its colours, sizes, ramp steps, joints
// and frame marks, and b018_main hands it to the shared storm module with every command. No state
// is kept here, so what lasts between calls has to live in the caller's work block. joint_count
// and stage_count are written by hand beside their lists, so adding or removing a joint or a stage
// means changing the count too.
const FxStormModule kModule = {
    .storm = {.bolt_stagger = 1536,
              .bolt_width = 0.5f,
              .bolt_core_rgba = {0x70, 0x70, 0x80, 0x80},
              .bolt_edge_rgba = {0x00, 0x20, 0x80, 0x80},
              .halo_core_rgba = {0x80, 0x80, 0x80, 0x80},
              .halo_edge_rgb = {0x00, 0x10, 0xFF},
              .halo_edge_alpha = 0x80,
              .halo_pulse = 1.1f,
              .halo_step = 1024,
              .disc_inner_size = 32.0f,
              .disc_edge_rgb = {0x20, 0x40, 0x80},
              .disc_inner_rgb = {0x00, 0x00, 0x80},
              .disc_step = 512,
              .spark_step = 1024,
              .spark_base_width = {0.5f, 1.25f},
              .spark_tip_width = {1.5f, 3.75f},
              .spark_core_rgb = {0x60, 0x60, 0x80},
              .spark_tip_rgb = {0x00, 0x40, 0xFF},
              .spark_alpha = 0x80,
              .flare_core_rgba = {0xD0, 0xD0, 0xFF, 0x80},
              .flare_edge_rgb = {0x00, 0x20, 0xFF},
              .star_base_max = 0.0f,
              .star_tip_max = 2.0f,
              .star_length = 20.0f,
              .star_core_rgb = {0x70, 0x70, 0x80},
              .star_tip_rgb = {0x00, 0x20, 0xFF},
              .star_alpha = 0xFF,
              .ring_outer_rgb = {0x20, 0x40, 0x80},
              .ring_inner_rgb = {0x00, 0x00, 0x80},
              .light_rgb = {0x00, 0x40, 0xFF}},
    .converge = {176, 768, 60, 24.0f, 0.4f, 1536, {0x40, 0x40, 0x80, 0xFF}, {0x40, 0x40, 0x80, 0xFF}},
    .joints = {80, 38},
    .joint_count = 2,
    .actor = FxStormActor::midpoint_before_aim,
    .actor_until = 60,
    .converge_from = 10,
    .storm_from = 15,
    .converge_stop = 40,
    .stages = {{50, 1}, {58, 2}, {62, 4}, {122, kEffectPhaseFadeLast}},
    .stage_count = 4,
    .ending = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit},
};

}  // namespace

// A const at namespace scope is private to its file unless it is declared extern, so the keyword
// is what lets other files link to this size.
extern const uint32_t b018_work_size = 3052;

void b018_prolog() {}

void b018_epilog() { fx_release_lights(1); }

// Passes the work block and command through unchanged and returns the module's own answer.
int32_t b018_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
