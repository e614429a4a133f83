// z048: from frame 20 a ring of white sparks gathers round the actor, then a
// warm stream flies to a head point sweeping along the targets, with domes of
// bursts and sparks at each target it reaches while the strike lands.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_stream_ring_module.h"

namespace {

// The joint_count field below is written by hand, so it has to change together with this list.
constexpr int32_t kJoints[] = {1};
constexpr FxStrip kStrip = {32, 32, 0, 0, 32, 32};
constexpr FxRgba kWarm = {128, 96, 64, 32};
// The same hue as kWarm at half its alpha, 16 against 32. The burst and flare colours take this
// one, the stream and body colours take kWarm.
constexpr FxRgba kWarmFaint = {128, 96, 64, 16};

// Changes of look or timing are made in this table, since the entry point below only forwards it.
// The designated initialisers must keep the order in which the structs declare their fields, or
// the build fails.
constexpr FxStreamRingModule kModule = {
    .joints = kJoints,
    .joint_count = 1,
    .mid_point = false,
    .stream = {.form = FxStreamForm::strips,
               .textures = {40, 40, 40, 40},
               .stream_blend = 1,
               .burst_blend = 1,
               .sweep_speed = 1280,
               .stream_speed = 643,
               .radius_v = 12.0f,
               .radius_h = 12.0f,
               .end_offset = 4.0f,
               .end_spread = 4.0f,
               .size_start = 10.0f,
               .size_growth = 8.0f,
               .size_growth_spread = 4.0f,
               .stream_strip = kStrip,
               .stream_colour = kWarm,
               .burst_speed = 1024,
               .dome_h = 32.0f,
               .dome_v = 32.0f,
               .burst_size_base = 2.0f,
               .burst_size_growth = 8.0f,
               .burst_colour = kWarmFaint,
               .spark_speed = 640,
               .spark_radius_base = 1.0f,
               .spark_radius_growth = 2.5f,
               .body_size_base = 4.0f,
               .body_size_growth = 10.0f,
               .body_colour = kWarm,
               .spark_strip = kStrip,
               .flare_size_base = 2.0f,
               .flare_size_growth = 14.0f,
               .flare_colour = kWarmFaint},
    .ring = {.first = {768, 0, 512, 40.0f, 1.0f, 2.0f, {128, 128, 128, 128}},
             .second = {768, 0, 0, 40.0f, 6.0f, 16.0f, {128, 96, 64, 48}},
             .atlas_w = 128.0f,
             .atlas_h = 64.0f,
             .cell_u = 32,
             .cell_v = 32,
             .cell_w = 32,
             .cell_h = 32},
    .times = {.ring_first = 20,
              .ring_fade = 170,
              .stream_first = 70,
              .sweep = 90,
              .reach = 100,
              .stream_fade = 180,
              .burst_fade = 200,
              .cap = 299},
};

}  // namespace

// A const at namespace scope is private to its file in C++ unless it is declared extern, and the
// size has to be visible from outside.
extern const uint32_t z048_work_size = kFxStreamRingWorkSize;

void z048_prolog() {}

void z048_epilog() { fx_release_lights(1); }

// kModule is constant, so whatever must last from one call to the next has to live in the work
// block.
int32_t z048_main(void* work, int32_t command) { return fx_stream_ring_main(work, command, kModule); }
