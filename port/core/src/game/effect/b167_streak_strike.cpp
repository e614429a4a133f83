// b167: two strikes at the targets, each a spray of leaning streak bursts, a
// flash, a halo, a star of rays, bouncing sparks and a light, in red tones.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_streak_strike.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr FxStreakStrikeColours kColours = {
    .streak_cell = 3,
    .streak_head = 0x80301080,
    .streak_tail = 0x40301080,
    .ray_tip = 0x00804000,
    .spark = 0x802010C0,
    .light = 0xFF6020FF,
};

}  // namespace

extern const uint32_t b167_work_size = kFxStreakStrikeWorkSize;

void b167_prolog() {}

void b167_epilog() { fx_timeline_light_epilog(); }

int32_t b167_main(void* work, int32_t command) { return fx_streak_strike_main(work, command, kColours); }
