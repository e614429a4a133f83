// b153: blue streaks fall into a core that grows between the attacker's two
// points, rays and a halo open around it, and sixteen bolts arc to where the
// target stood, each landing with a shock ring and a burst of spikes.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

// Almost all that sets this effect apart is in this record: b153_main hands it to the storm
// module, and b158 runs the same module with other values. As the record is const, whatever
// changes during a run has to live in the work block. Named fields must stay in the order their
// structs declare them, while an unnamed list such as converge is matched purely by position.
// joint_count and stage_count are written by hand, so a new joint or stage needs its count raised
// too.
const FxStormModule kModule = {
    .storm = {.bolt_stagger = 2048,
              .bolt_width = 1.0f,
              .bolt_core_rgba = {0x70, 0x70, 0x80, 0x80},
              .bolt_edge_rgba = {0x00, 0x20, 0x80, 0x80},
              .halo_core_rgba = {0x70, 0x75, 0x80, 0x80},
              .halo_edge_rgb = {0x00, 0x20, 0xFF},
              .halo_edge_alpha = 0x80,
              .halo_pulse = 1.1f,
              .halo_step = 1024,
              .disc_inner_size = 80.0f,
              .disc_edge_rgb = {0x20, 0x40, 0x80},
              .disc_inner_rgb = {0x00, 0x00, 0x80},
              .disc_step = 512,
              .spark_step = 1024,
              .spark_base_width = {0.0f, 0.0f},
              .spark_tip_width = {2.0f, 5.0f},
              .spark_core_rgb = {0x70, 0x70, 0x80},
              .spark_tip_rgb = {0x00, 0x40, 0xFF},
              .spark_alpha = 0x80,
              .flare_core_rgba = {0xD0, 0xD0, 0xFF, 0x80},
              .flare_edge_rgb = {0x00, 0x20, 0xFF},
              .star_base_max = 1.0f,
              .star_tip_max = 3.0f,
              .star_length = 40.0f,
              .star_core_rgb = {0x70, 0x70, 0x80},
              .star_tip_rgb = {0x00, 0x40, 0xFF},
              .star_alpha = 0xFF,
              .ring_outer_rgb = {0x20, 0x40, 0x80},
              .ring_inner_rgb = {0x00, 0x00, 0x80},
              .light_rgb = {0x00, 0x40, 0xFF},
              .flare_edge_alpha = 0x80,
              .bolt_spacing = 1024,
              .bolt_glow = 5.0f,
              .bolt_jitter = 24.0f,
              .disc_band_size = 16.0f,
              .spark_radius = {40.0f, 100.0f},
              .flare_sizes = {10.0f, 24.0f},
              .ring_sizes = {80.0f, 16.0f},
              .bolt_joined = false},
    .converge = {176, 768, 60, 32.0f, 0.8f, 1536, {0x40, 0x40, 0x80, 0xFF}, {0x40, 0x40, 0x80, 0xFF}},
    .joints = {15, 37},
    .joint_count = 2,
    .actor = FxStormActor::midpoint_before_aim,
    .actor_until = 60,
    .converge_from = 10,
    .storm_from = 15,
    .converge_stop = 50,
    .stages = {{50, 1}, {58, 2}, {62, 4}, {122, kEffectPhaseFadeLast}},
    .stage_count = 4,
    .ending = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit},
};

}  // namespace

// The extern gives this constant external linkage, which a const at namespace scope lacks by
// default. b158 declares the same 3052 bytes and passes its block to the same module.
extern const uint32_t b153_work_size = 3052;

void b153_prolog() {}

void b153_epilog() { fx_release_lights(1); }

// The command and the work block go through unchanged and the module's answer is returned as it
// is, so a change in behaviour belongs in kModule.
int32_t b153_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
