// b029: violet streaks gather into the attacker, a halo, rays and a shock disc
// open there, and sixteen arcing bolts fly one after another to the target,
// each landing with a flare, a shock ring and a burst of sparks, under a
// violet light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

const FxStormModule kModule = {
    .storm = fx_arc_barrage_look({
        .bolt_stagger = 2368,
        .bolt_core_width = 0.5f,
        .bolt_core_color = {117, 112, 128, 128},
        .bolt_edge_color = {64, 32, 128, 128},
        .flare_color = {117, 112, 128, 128},
        .flare_rim_color = {64, 32, 255},
        .flare_rim_alpha = 128,
        .flare_flicker_scale = 1.05f,
        .flare_growth_step = 768,
        .ring_radius_growth = 40.0f,
        .ring_outer_color = {112, 96, 128},
        .ring_inner_color = {64, 0, 128},
        .ring_step = 768,
        .spark_step = 1024,
        .spark_near_width = {0.5f, 1.25f},
        .spark_far_width = {1.5f, 3.75f},
        .spark_near_color = {117, 112, 128},
        .spark_far_color = {64, 32, 255},
        .spark_alpha = 128,
        .halo_color = {224, 208, 255, 128},
        .halo_rim_color = {64, 32, 255},
        .halo_rim_alpha = 128,
        .glow_width_base = {0.5f, 1.5f},
        .glow_radius = 30.0f,
        .glow_near_color = {117, 112, 128},
        .glow_far_color = {64, 32, 128},
        .glow_alpha = 255,
        .disc_outer_color = {112, 96, 128},
        .disc_inner_color = {64, 0, 128},
        .light_color = {64, 0, 255},
    }),
    .converge = {160, 768, 50, 24.0f, 0.4f, 1024, {96, 64, 128, 255}, {96, 32, 128, 255}},
    .joints = {34, 0},
    .joint_count = 1,
    .actor = FxStormActor::point_after_aim,
    .actor_until = 139,
    .converge_from = 0,
    .storm_from = 0,
    .converge_stop = 35,
    .stages = {{70, 2}, {97, 4}, {140, kEffectPhaseFadeLast}},
    .stage_count = 3,
    .ending = {.cap = 300, .rule = FxCap::exactly, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b029_work_size = 3052;

void b029_prolog() {}

void b029_epilog() { fx_release_lights(1); }

int32_t b029_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
