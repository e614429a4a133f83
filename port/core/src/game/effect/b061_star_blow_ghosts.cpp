// b061: dust rises twice round the attacker, which leaves fading afterimages of
// itself before the blow; at the blow a star of rays turns at the target under a
// growing disc and a flash, sprites bounce away, crossed streaks stand up and a
// warm light shines.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_star_blow.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

const FxStarBlowModule kModule = {
    .work_size = 11076,
    .first_dust = 15,
    .second_dust = 31,
    .afterimages = true,
    .ring_width = 0.0f,
    .ring_growth = 0.8f,
    .sprite_colour = {192, 48, 16, 128},
    .column_turn = 1.0471976f,
};

}  // namespace

extern const uint32_t b061_work_size = 11076;

void b061_prolog() {}

void b061_epilog() { fx_timeline_light_epilog(); }

int32_t b061_main(void* work, int32_t command) { return fx_star_blow_main(work, command, kModule); }
