#pragma once
// A series of model afterimages: on every tick of a span whose counter passes
// a step mask, the monster's model leaves a fading copy in its pose. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/state/battle_state.h"

struct FxAfterimage {
    int32_t first_frame;  // 0: off
    int32_t last_frame;
    MonsterMask mask;
    int32_t mode;  // below 0: the model's own draw mode
    int32_t flag;
    uint16_t life;
    uint8_t step_mask;
    uint8_t pad;
    FxRgba colour_from;
    FxRgba colour_to;
};
static_assert(sizeof(FxAfterimage) == 32);

// The step of counter value `n` (the counter after this tick's raise).
void fx_afterimage_step(const FxAfterimage& a, int32_t n);
