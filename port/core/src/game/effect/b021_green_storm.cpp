// b021: b018's storm in green, with slower streaks, thin bolts and a late
// start of its bolts.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_storm_module.h"

namespace {

// The streaks and the storm overlap: the streaks run from frame 0 and have their stop at 50, while
// the storm's start is set to 10. The stages are listed in rising frame order, 60 to phase 2, 76
// to phase 4 and 122 to the last fade, and stage_count has to grow or shrink with that list.
// actor_until, 79, falls between the second and third stage.
const FxStormModule kModule = {
    .storm = {.bolt_stagger = 2368,
              .bolt_width = 0.2f,
              .bolt_core_rgba = {0x70, 0x80, 0x75, 0x80},
              .bolt_edge_rgba = {0x00, 0x80, 0x40, 0x80},
              .halo_core_rgba = {0x70, 0x80, 0x75, 0x80},
              .halo_edge_rgb = {0x00, 0x80, 0x40},
              .halo_edge_alpha = 0x40,
              .halo_pulse = 1.05f,
              .halo_step = 768,
              .disc_inner_size = 40.0f,
              .disc_edge_rgb = {0x70, 0x80, 0x75},
              .disc_inner_rgb = {0x00, 0x80, 0x40},
              .disc_step = 768,
              .spark_step = 1024,
              .spark_base_width = {0.0f, 0.0f},
              .spark_tip_width = {1.0f, 2.5f},
              .spark_core_rgb = {0x70, 0x80, 0x75},
              .spark_tip_rgb = {0x00, 0x80, 0x20},
              .spark_alpha = 0x80,
              .flare_core_rgba = {0xEF, 0xFF, 0xEF, 0x80},
              .flare_edge_rgb = {0x00, 0x80, 0x40},
              .star_base_max = 0.5f,
              .star_tip_max = 1.5f,
              .star_length = 20.0f,
              .star_core_rgb = {0x70, 0x80, 0x75},
              .star_tip_rgb = {0x00, 0xFF, 0x20},
              .star_alpha = 0x80,
              .ring_outer_rgb = {0x70, 0x80, 0x75},
              .ring_inner_rgb = {0x00, 0x80, 0x20},
              .light_rgb = {0x00, 0xFF, 0x30}},
    .converge = {152, 512, 30, 24.0f, 0.5f, 768, {0x70, 0x80, 0x75, 0x80}, {0x30, 0x80, 0x40, 0x80}},
    .joints = {111, 0},
    .joint_count = 1,
    .actor = FxStormActor::point_after_aim,
    .actor_until = 79,
    .converge_from = 0,
    .storm_from = 10,
    .converge_stop = 50,
    .stages = {{60, 2}, {76, 4}, {122, kEffectPhaseFadeLast}},
    .stage_count = 3,
    .ending = {.cap = 300, .rule = FxCap::exactly, .hit_answer = kFxHit},
};

}  // namespace

// Without extern a namespace-scope const would have internal linkage, and the name could not be
// linked from another file.
extern const uint32_t b021_work_size = 3052;

void b021_prolog() {}

// This is the one place here that gives the lights back; b021_main does not do it when it returns.
void b021_epilog() { fx_release_lights(1); }

// A plain hand-over: the table above is all that sets this effect apart from others run by the
// same module.
int32_t b021_main(void* work, int32_t command) { return fx_storm_module_main(work, command, kModule); }
