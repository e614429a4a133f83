#pragma once
// The quad a streak burst or spray draws each of its streaks with: additive,
// its texture mirrored over the whole quad on the atlas's first cell or
// clamped to its cell, the head colour on three corners and the tail on the
// fourth, both fading over the last ticks unless the streak asks otherwise.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

struct FxStreakQuadLook {
    uint32_t texture;
    uint8_t cell;
    bool compare_always, mirror, fades;
    uint8_t life;
    FxRgba head, tail;
};

// Begins `q` as the look gives; its positions are the caller's.
void fx_streak_quad_begin(FxQuadTexColours* q, const FxStreakQuadLook& look);
