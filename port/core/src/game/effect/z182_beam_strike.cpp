// z182: z164's beam strike on a larger scale: wider flares and rays, far
// larger sparks, motes, streamers and shock rings. Same timing: hit from frame
// 148 to 269, the end at the frame cap on frame 280.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_beam_strike_attack.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

namespace {

constexpr FxBeamStrikeSizes kSizes = {
    .beam = {.flare_radius = {30.0f, 60.0f, 30.0f, 60.0f},
             .rays_radius = 400.0f,
             .head_rays_radius = 400.0f,
             .rays_width_base = 20.0f,
             .head_rays_width_base = 20.0f,
             .rays_width_tip = 20.0f,
             .head_rays_width_tip = 20.0f},
    .burst = {.ring_inner = 500.0f,
              .ring_outer = 700.0f,
              .spark_reach = 300.0f,
              .spark_size_swing = 60.0f,
              .spark_size_grow = 100.0f,
              .spark_size_base = 60.0f,
              .mote_reach = 300.0f,
              .mote_reach_base = 80.0f,
              .mote_size_swing = 4.0f,
              .mote_size_offset = 8.0f,
              .mote_size_base = 4.0f,
              .streamer_radius = 1280.0f,
              .streamer_width_odd = 2.4f,
              .streamer_width_even = 8.0f},
};

static_assert(sizeof(FxBeamStrikeWork) <= kEffectSlotAreaBytes);

}  // namespace

extern const uint32_t z182_work_size = kEffectWorkHeaderBytes;

void z182_prolog() {}

void z182_epilog() { fx_beam_strike_epilog(); }

int32_t z182_main(void* work, int32_t command) { return fx_beam_strike_main(work, command, kSizes); }
