#pragma once
// The special attack of a beam that walks the targets: sparkles spring from
// five points of the actor's body while sparks gather on it, rays and a ring
// burst out about it, then a beam shoots out to the first target and walks on
// from target to target, an impact burst playing at its head. The attacks that
// share it differ in the sizes of the beam and of the burst. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_head_burst.h"
#include "port/core/src/game/fxkit/fx_walking_beam.h"

inline constexpr int32_t kFxBeamStrikeSparkleSources = 5;
inline constexpr int32_t kFxBeamStrikeSparkles = 256;

// Sparkles, their lives staggered so that 16 are born in every update.
struct FxBeamStrikeSparkles {
    uint32_t tex, tex_spare;
    int32_t phase;
    int32_t count;
    Vec source[kFxBeamStrikeSparkleSources];  // the actor's points 1 to 5, read every tick
    Vec origin[kFxBeamStrikeSparkles];
    int32_t progress[kFxBeamStrikeSparkles];
    int32_t speed, spin;
    float radius, size_base, size_swing, size_grow;
    uint8_t colour[4];
};

// The work area.
struct FxBeamStrikeWork {
    EffectWorkHeader header;
    FxWalkingBeam beam;
    FxHeadBurst burst;
    FxBeamStrikeSparkles sparkles;
};

struct FxBeamStrikeSizes {
    FxWalkingBeamSizes beam;
    FxHeadBurstSizes burst;
};

// The whole main: a start on a command of 0 or more, a tick on a negative one.
int32_t fx_beam_strike_main(void* work, int32_t command, const FxBeamStrikeSizes& sizes);
// The epilog: the overlay back to 0, light slot 3 released.
void fx_beam_strike_epilog();
