// b030: b029's barrage in red and magenta from the middle of the attacker's
// two joints, with a faster, smaller gathering, a start 18 ticks late and a
// shorter schedule.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

const FxStormModule kModule = {
    .storm = {.bolt_stagger = 2368,
              .bolt_width = 0.5f,
              .bolt_core_rgba = {128, 96, 96, 128},
              .bolt_edge_rgba = {128, 0, 64, 128},
              .halo_core_rgba = {128, 96, 112, 128},
              .halo_edge_rgb = {128, 0, 64},
              .halo_edge_alpha = 128,
              .halo_pulse = 1.05f,
              .halo_step = 768,
              .disc_inner_size = 40.0f,
              .disc_edge_rgb = {128, 96, 96},
              .disc_inner_rgb = {128, 0, 64},
              .disc_step = 768,
              .spark_step = 1024,
              .spark_base_width = {0.0f, 0.0f},
              .spark_tip_width = {1.0f, 2.5f},
              .spark_core_rgb = {128, 112, 112},
              .spark_tip_rgb = {128, 0, 64},
              .spark_alpha = 128,
              .flare_core_rgba = {128, 112, 112, 128},
              .flare_edge_rgb = {128, 0, 64},
              .star_base_max = 0.5f,
              .star_tip_max = 2.0f,
              .star_length = 30.0f,
              .star_core_rgb = {128, 112, 112},
              .star_tip_rgb = {128, 0, 64},
              .star_alpha = 255,
              .ring_outer_rgb = {128, 112, 112},
              .ring_inner_rgb = {128, 0, 64},
              .light_rgb = {255, 0, 64},
              .flare_edge_alpha = 176},
    .converge = {160, 1024, 80, 16.0f, 0.4f, 1024, {128, 64, 96, 255}, {128, 64, 96, 255}},
    .joints = {54, 80},
    .joint_count = 2,
    .actor = FxStormActor::midpoint_after_aim,
    .actor_until = 109,
    .converge_from = 18,
    .storm_from = 18,
    .converge_stop = 40,
    .stages = {{44, 2}, {58, 4}, {100, kEffectPhaseFadeLast}},
    .stage_count = 3,
    .ending = {.cap = 300, .rule = FxCap::exactly, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b030_work_size = 3052;

void b030_prolog() {}

void b030_epilog() { fx_release_lights(1); }

int32_t b030_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
