// z037: a ring of sparks gathers round the actor, then a green-gold stream
// flies to a head point sweeping along the targets, with domes of bursts and
// sparks at each target it reaches while the strike lands.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_stream_ring_module.h"

namespace {

// Supplies one constant table of textures, colours, speeds and frame times to the shared stream
// ring module, which does the work: z037_main passes each call on with that table, and the work
// block takes its size from the same module.
constexpr int32_t kJoints[] = {1};
constexpr FxRgba kGreenGold = {112, 128, 32, 64};
// Used for both the stream and the spark strips, so a change here alters both.
constexpr FxStrip kStrip = {64, 64, 0, 0, 64, 64};

// Designated initialisers must follow the order in which the struct declares its fields, so a new
// entry has to go in its declared place; a field left out takes its default. The joint count is
// written by hand and has to match kJoints. In the times, the stream starts at 70, while the ring,
// which starts at 0, does not begin to fade until 120, so the two overlap.
constexpr FxStreamRingModule kModule = {
    .joints = kJoints,
    .joint_count = 1,
    .mid_point = false,
    .stream = {.form = FxStreamForm::strips,
               .textures = {18, 18, 18, 1},
               .stream_blend = 1,
               .burst_blend = 1,
               .sweep_speed = 1280,
               .stream_speed = 643,
               .radius_v = 0.5f,
               .radius_h = 24.0f,
               .end_offset = 2.0f,
               .end_spread = 2.0f,
               .size_start = 10.0f,
               .size_growth = 8.0f,
               .size_growth_spread = 4.0f,
               .stream_strip = kStrip,
               .stream_colour = kGreenGold,
               .burst_speed = 1024,
               .dome_h = 32.0f,
               .dome_v = 32.0f,
               .burst_size_base = 2.0f,
               .burst_size_growth = 8.0f,
               .burst_colour = kGreenGold,
               .spark_speed = 640,
               .spark_radius_base = 1.0f,
               .spark_radius_growth = 2.5f,
               .body_size_base = 0.0f,
               .body_size_growth = 20.0f,
               .body_colour = kGreenGold,
               .spark_strip = kStrip,
               .flare_size_base = 0.0f,
               .flare_size_growth = 20.0f,
               .flare_colour = kGreenGold},
    .ring = {.first = {1024, 0, 512, 24.0f, 0.8f, 1.0f, {112, 128, 96, 255}},
             .second = {1024, 0, 0, 20.0f, 6.0f, 12.0f, {112, 128, 96, 16}},
             .atlas_w = 128.0f,
             .atlas_h = 64.0f,
             .cell_u = 32,
             .cell_v = 32,
             .cell_w = 32,
             .cell_h = 32},
    .times = {.ring_first = 0,
              .ring_fade = 120,
              .stream_first = 70,
              .sweep = 80,
              .reach = 90,
              .stream_fade = 130,
              .burst_fade = 160,
              .cap = 299},
};

}  // namespace

// The module owns the layout of the block, so its size is taken from there and not worked out
// here.
extern const uint32_t z037_work_size = kFxStreamRingWorkSize;

void z037_prolog() {}

void z037_epilog() { fx_release_lights(1); }

// The table is a constant with static lifetime, so a reference to it stays valid from one call to
// the next.
int32_t z037_main(void* work, int32_t command) { return fx_stream_ring_main(work, command, kModule); }
