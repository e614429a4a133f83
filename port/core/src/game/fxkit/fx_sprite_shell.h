#pragma once
// A sprite set of the part-based special attacks flying out over a pulsing
// shell: each sprite leaves its base along its own direction as its timer runs,
// grows and wobbles, and fades over the second half of its life; a waiting
// sprite is parked at the set's source so that it starts from where the source
// is then. On odd frames a flickering set grows and dims. Main thread only.
#include <cstdint>

#include "game/sbl/mtx.h"

struct FxSpriteShell {
    int32_t count;
    const int32_t* timers;
    const int16_t* boosts;  // non-zero: the sprite flies farther
    Vec* bases;             // where each sprite flies out from
    Vec source;
    float radius, radius_amp, boost_factor;
    float size, size_amp, size_wobble;
    bool boost_doubles_size;  // a boosted sprite also doubles its size swing
    uint8_t alpha;
    float flicker;  // non-zero: odd frames scale size and alpha below
    float flicker_size, flicker_alpha;
    int32_t frame;
};

// One tick's places, half diagonals and alphas of the set's sprites.
void fx_sprite_shell_layout(const FxSpriteShell& shell, Vec* positions, float* sizes, uint8_t* alphas);
