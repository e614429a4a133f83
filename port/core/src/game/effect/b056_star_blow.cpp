// b056: dust rises twice round the attacker; at the blow a star of rays turns at the target under a
// growing disc and a flash, sprites bounce away, crossed streaks stand up and a
// warm light shines.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_star_blow.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

const FxStarBlowModule kModule = {
    .work_size = 11044,
    .first_dust = 16,
    .second_dust = 33,
    .afterimages = false,
    .ring_width = 2.0f,
    .ring_growth = 1.3f,
    .sprite_colour = {192, 96, 64, 128},
    .column_turn = 1.5707964f,
};

}  // namespace

extern const uint32_t b056_work_size = 11044;

void b056_prolog() {}

void b056_epilog() { fx_timeline_light_epilog(); }

int32_t b056_main(void* work, int32_t command) { return fx_star_blow_main(work, command, kModule); }
