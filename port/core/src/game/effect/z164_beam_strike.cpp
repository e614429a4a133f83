// z164: sparkles and gathering sparks on the actor, rays and a ring bursting
// out about it, then a beam to the first target that walks on from target to
// target with an impact burst at its head. Hit from frame 148, when the beam
// arrives, to frame 269; it ends at its frame cap on frame 280.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_beam_strike_attack.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

namespace {

constexpr FxBeamStrikeSizes kSizes = {
    .beam = {.flare_radius = {10.0f, 20.0f, 15.0f, 30.0f},
             .rays_radius = 240.0f,
             .head_rays_radius = 64.0f,
             .rays_width_base = 10.0f,
             .head_rays_width_base = 2.0f,
             .rays_width_tip = 10.0f,
             .head_rays_width_tip = 3.0f},
    .burst = {.ring_inner = 64.0f,
              .ring_outer = 84.0f,
              .spark_reach = 80.0f,
              .spark_size_swing = 16.0f,
              .spark_size_grow = 30.0f,
              .spark_size_base = 20.0f,
              .mote_reach = 96.0f,
              .mote_reach_base = 8.0f,
              .mote_size_swing = 1.0f,
              .mote_size_offset = 0.5f,
              .mote_size_base = 1.0f,
              .streamer_radius = 160.0f,
              .streamer_width_odd = 0.6f,
              .streamer_width_even = 2.0f},
};

static_assert(sizeof(FxBeamStrikeWork) <= kEffectSlotAreaBytes);

}  // namespace

extern const uint32_t z164_work_size = kEffectWorkHeaderBytes;

void z164_prolog() {}

void z164_epilog() { fx_beam_strike_epilog(); }

int32_t z164_main(void* work, int32_t command) { return fx_beam_strike_main(work, command, kSizes); }
