#pragma once
// Sprite pairs: a set of turned squares, every odd one with a larger glow
// square of its own, each element coloured on its own. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

struct FxSpritePairs {
    const Vec* positions;  // world
    const float* sizes;
    const int32_t* counters;  // an element is shown while in 1..0x3FFF
    int32_t count;
    const FxRgba* colours;       // of each sprite
    const FxRgba* glow_colours;  // of each glow
    const Vec* glow_points;      // world; null: the glow sits on its sprite
    float glow_factor;           // of the glow's size over its sprite's
    float glow_depth_bias;       // the glow's bucket is its depth less this
    // Element k's turn: step x k - skip x (k / every) - 0x2000.
    int32_t turn_step, turn_skip, turn_every;
    uint32_t sprite_tex, glow_tex;
    int32_t sprite_blend, glow_blend;
};

void fx_sprite_pairs_draw(const Mtx view, const FxSpritePairs& pairs);
