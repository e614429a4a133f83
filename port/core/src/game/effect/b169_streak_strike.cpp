// b169: two strikes at the targets, each a spray of leaning streak bursts, a
// flash, a halo, a star of rays, bouncing sparks and a light, in blue tones.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_streak_strike.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr FxStreakStrikeColours kColours = {
    .streak_cell = 4,
    .streak_head = 0x80806020,
    .streak_tail = 0x40806020,
    .ray_tip = 0x00600080,
    .spark = 0x80804010,
    .light = 0xFFFF8020,
};

}  // namespace

extern const uint32_t b169_work_size = kFxStreakStrikeWorkSize;

void b169_prolog() {}

void b169_epilog() { fx_timeline_light_epilog(); }

int32_t b169_main(void* work, int32_t command) { return fx_streak_strike_main(work, command, kColours); }
