/*
 * Asks the host for a model ghost on the ticks that the settings select.
 */
#include "port/core/src/game/fxkit/fx_afterimage.h"

#include "port/core/src/game/fxkit/fx_host.h"

void fx_afterimage_step(const FxAfterimage& a, int32_t n) {
    // The mask tests the counter itself, not the distance from first_frame: with first_frame 5,
    // last_frame 12 and step_mask 3, ghosts appear at 8 and 12.
    if (a.first_frame == 0 || n < a.first_frame || (n & a.step_mask) != 0 || n > a.last_frame) return;
    const uint8_t from[4] = {a.colour_from.r, a.colour_from.g, a.colour_from.b, a.colour_from.a};
    const uint8_t to[4] = {a.colour_to.r, a.colour_to.g, a.colour_to.b, a.colour_to.a};
    fx_host().model_ghost(a.mask, a.life, a.mode, from, to, a.flag);
}
