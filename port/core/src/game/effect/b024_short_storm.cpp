// b024: b018's streaks and stages with violet bolts from the attacker's point,
// a longer starburst and a storm stopped soon after the first arrival.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

// Feeds a constant table to the shared storm module, which runs the whole effect. b024_main hands
// over the work block, the command and this table, so nothing changeable is kept at file level.
// stage_count is typed by hand beside the four stage rows, whose first numbers rise from 50 to 85,
// so adding or dropping a row means changing the count as well.
const FxStormModule kModule = {
    .storm = {.bolt_stagger = 1536,
              .bolt_width = 0.5f,
              .bolt_core_rgba = {0x75, 0x70, 0x80, 0x80},
              .bolt_edge_rgba = {0x40, 0x20, 0x80, 0x80},
              .halo_core_rgba = {0x80, 0x70, 0x80, 0x80},
              .halo_edge_rgb = {0x40, 0x20, 0xFF},
              .halo_edge_alpha = 0x80,
              .halo_pulse = 1.05f,
              .halo_step = 768,
              .disc_inner_size = 40.0f,
              .disc_edge_rgb = {0x70, 0x60, 0x80},
              .disc_inner_rgb = {0x40, 0x00, 0x80},
              .disc_step = 768,
              .spark_step = 768,
              .spark_base_width = {0.0f, 0.0f},
              .spark_tip_width = {1.0f, 2.5f},
              .spark_core_rgb = {0x70, 0x50, 0x80},
              .spark_tip_rgb = {0x40, 0x00, 0x80},
              .spark_alpha = 0xFF,
              .flare_core_rgba = {0xE0, 0xD0, 0xFF, 0x80},
              .flare_edge_rgb = {0x40, 0x20, 0xFF},
              .star_base_max = 0.5f,
              .star_tip_max = 2.0f,
              .star_length = 30.0f,
              .star_core_rgb = {0x75, 0x70, 0x80},
              .star_tip_rgb = {0x40, 0x20, 0x80},
              .star_alpha = 0xFF,
              .ring_outer_rgb = {0x70, 0x60, 0x80},
              .ring_inner_rgb = {0x40, 0x00, 0x80},
              .light_rgb = {0x40, 0x00, 0xFF}},
    .converge = {176, 768, 60, 24.0f, 0.4f, 1536, {0x40, 0x40, 0x80, 0xFF}, {0x40, 0x40, 0x80, 0xFF}},
    .joints = {89, 0},
    .joint_count = 1,
    .actor = FxStormActor::point_after_aim,
    .actor_until = 84,
    .converge_from = 10,
    .storm_from = 15,
    .converge_stop = 40,
    .stages = {{50, 1}, {58, 2}, {62, 4}, {85, kEffectPhaseFadeLast}},
    .stage_count = 4,
    .ending = {.cap = 300, .rule = FxCap::exactly, .hit_answer = kFxHit},
};

}  // namespace

// A const at namespace scope is private to its file in C++; the extern gives this one external
// linkage so that other files can link to it.
extern const uint32_t b024_work_size = 3052;

void b024_prolog() {}

// It gets no work pointer, so cleanup that needs the effect's own state cannot be done here.
void b024_epilog() { fx_release_lights(1); }

// The module table goes along on every call, whatever the command.
int32_t b024_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
