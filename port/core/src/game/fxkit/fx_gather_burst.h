#pragma once
// The gathering burst that two timeline modules share: sparks stream along the
// lines from two of the attacker's points to a third place while a zoom echo of
// the attacker swells over the screen and a light follows it; at the blow rays,
// halos, streaks and a hundred bouncing sparks burst at the target. The two
// modules differ only in the numbers below. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

struct FxGatherBurstModule {
    const FxPointBind* points;
    int32_t point_count;
    bool to_point;  // the sparks stream to attachment point 3, else to the attacker's position
    int32_t burst_frame;
    int32_t end_frame;
    int32_t gather_last;  // the last frame that gathers
    int32_t fade_first, fade_last;  // odd frames in between thin the echo out
    // Sparks per source point on a gathering frame: `busy_sparks` on the frames
    // from `busy_first` to `busy_last`, else `sparks`.
    int32_t sparks, busy_sparks, busy_first, busy_last;
    uint8_t echo_life;
    uint8_t light_life;
    FxRgba light_colour;
    FxRgba spark_colour;
    float spark_size;
    FxRgba ray_tip;
    float ray_length;
    uint8_t halo_life;
    uint8_t halo_flags;
    FxRgba halo_band;
    FxRgba halo_centre;
    float halo_growth;
};

// The module's main: start, tick, finish and abort.
int32_t fx_gather_burst_main(void* work, int32_t command, const FxGatherBurstModule& m);
inline constexpr uint32_t kFxGatherBurstWorkSize = 10228;
