// b158: b153's volley, smaller and violet, sooner: the core, the rays, the
// halo and the bolts all start together between the attacker's two points.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

// Compared with b153's record, converge_from and storm_from are both 20, where b153 leaves five
// between them, and convergence stops 15 after it starts instead of 40. Two stages are listed
// instead of four: the first entry goes straight to 4, without 1 and 2. The ending also differs,
// with a cap of 300 under the rule exactly, where b153 has none. The joint pair is this effect's
// own, and stage_count has to stay equal to the number of stages listed.
const FxStormModule kModule = {
    .storm = {.bolt_stagger = 2368,
              .bolt_width = 0.5f,
              .bolt_core_rgba = {0x75, 0x70, 0x80, 0x80},
              .bolt_edge_rgba = {0x40, 0x20, 0x80, 0x80},
              .halo_core_rgba = {0x70, 0x75, 0x80, 0x80},
              .halo_edge_rgb = {0x40, 0x20, 0xFF},
              .halo_edge_alpha = 0x80,
              .halo_pulse = 1.05f,
              .halo_step = 768,
              .disc_inner_size = 40.0f,
              .disc_edge_rgb = {0x70, 0x60, 0x80},
              .disc_inner_rgb = {0x40, 0x00, 0x80},
              .disc_step = 768,
              .spark_step = 1024,
              .spark_base_width = {0.0f, 0.0f},
              .spark_tip_width = {1.0f, 2.5f},
              .spark_core_rgb = {0x75, 0x70, 0x80},
              .spark_tip_rgb = {0x40, 0x20, 0xFF},
              .spark_alpha = 0x80,
              .flare_core_rgba = {0xE0, 0xD0, 0xFF, 0x80},
              .flare_edge_rgb = {0x40, 0x20, 0xFF},
              .star_base_max = 0.5f,
              .star_tip_max = 1.5f,
              .star_length = 20.0f,
              .star_core_rgb = {0x75, 0x70, 0x80},
              .star_tip_rgb = {0x40, 0x20, 0x80},
              .star_alpha = 0xFF,
              .ring_outer_rgb = {0x70, 0x60, 0x80},
              .ring_inner_rgb = {0x40, 0x00, 0x80},
              .light_rgb = {0x40, 0x00, 0xFF},
              .flare_edge_alpha = 0x80,
              .bolt_spacing = 512,
              .bolt_glow = 5.0f,
              .bolt_jitter = 10.0f,
              .disc_band_size = 6.0f,
              .spark_radius = {30.0f, 75.0f},
              .flare_sizes = {5.0f, 12.0f},
              .ring_sizes = {50.0f, 8.0f},
              .bolt_joined = false},
    .converge = {160, 768, 50, 24.0f, 0.4f, 1024, {0x60, 0x40, 0x80, 0xFF}, {0x60, 0x20, 0x80, 0xFF}},
    .joints = {54, 69},
    .joint_count = 2,
    .actor = FxStormActor::midpoint_after_aim,
    .actor_until = 139,
    .converge_from = 20,
    .storm_from = 20,
    .converge_stop = 35,
    .stages = {{48, 4}, {98, kEffectPhaseFadeLast}},
    .stage_count = 2,
    .ending = {.cap = 300, .rule = FxCap::exactly, .hit_answer = kFxHit},
};

}  // namespace

// This must stay in step with b153_work_size for as long as both effects run on the same module,
// because the size belongs to the module's state and not to the values in kModule.
extern const uint32_t b158_work_size = 3052;

void b158_prolog() {}

void b158_epilog() { fx_release_lights(1); }

// The sole difference from b153_main is the record passed, so a change to the module itself
// reaches both volleys.
int32_t b158_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
