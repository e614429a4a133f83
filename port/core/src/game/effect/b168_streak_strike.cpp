// b168: two strikes at the targets, each a spray of leaning streak bursts, a
// flash, a halo, a star of rays, bouncing sparks and a light, in green tones.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_streak_strike.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr FxStreakStrikeColours kColours = {
    .streak_cell = 1,
    .streak_head = 0x80308080,
    .streak_tail = 0x40308080,
    .ray_tip = 0x0000C000,
    .spark = 0x80108080,
    .light = 0xFF20C0FF,
};

}  // namespace

extern const uint32_t b168_work_size = kFxStreakStrikeWorkSize;

void b168_prolog() {}

void b168_epilog() { fx_timeline_light_epilog(); }

int32_t b168_main(void* work, int32_t command) { return fx_streak_strike_main(work, command, kColours); }
