// b030: b029's barrage in red and magenta from the middle of the attacker's
// two joints, with a faster, smaller gathering, a start 18 ticks late and a
// shorter schedule.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

// Describes a bolt barrage as one constant table, which b030_main passes to the shared storm
// module together with the caller's work block and command. The look is worked out by
// fx_arc_barrage_look once, when kModule is initialised, and not on each call. Gathering and storm
// both start at 18, gathering stops at 40, and the stages follow at 44, 58 and 100, so the times
// in the table rise in that order.
const FxStormModule kModule = {
    .storm = fx_arc_barrage_look({
        .bolt_stagger = 2368,
        .bolt_core_width = 0.5f,
        .bolt_core_color = {128, 96, 96, 128},
        .bolt_edge_color = {128, 0, 64, 128},
        .flare_color = {128, 96, 112, 128},
        .flare_rim_color = {128, 0, 64},
        .flare_rim_alpha = 128,
        .flare_flicker_scale = 1.05f,
        .flare_growth_step = 768,
        .ring_radius_growth = 40.0f,
        .ring_outer_color = {128, 96, 96},
        .ring_inner_color = {128, 0, 64},
        .ring_step = 768,
        .spark_step = 1024,
        .spark_near_width = {0.0f, 0.0f},
        .spark_far_width = {1.0f, 2.5f},
        .spark_near_color = {128, 112, 112},
        .spark_far_color = {128, 0, 64},
        .spark_alpha = 128,
        .halo_color = {128, 112, 112, 128},
        .halo_rim_color = {128, 0, 64},
        .halo_rim_alpha = 176,
        .glow_width_base = {0.5f, 2.0f},
        .glow_radius = 30.0f,
        .glow_near_color = {128, 112, 112},
        .glow_far_color = {128, 0, 64},
        .glow_alpha = 255,
        .disc_outer_color = {128, 112, 112},
        .disc_inner_color = {128, 0, 64},
        .light_color = {255, 0, 64},
    }),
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

// The same size as for b029, which runs the same module; the two effects differ in their tables
// and not in the state they keep.
extern const uint32_t b030_work_size = 3052;

void b030_prolog() {}

void b030_epilog() { fx_release_lights(1); }

// The module's answer goes back to the caller as it is.
int32_t b030_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
