#pragma once
// The double strike at the targets of the timeline modules that differ only in
// colour: on each of two frames eight bursts of streaks leaning towards the
// attacker, a delayed flash disc, a growing halo, a turning star of rays,
// bouncing sparks and a short point light, each strike a hit. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

// Colours as the words the modules store: R in the low byte, A in the high one.
struct FxStreakStrikeColours {
    uint8_t streak_cell;  // cell of the streak texture's sheet
    uint32_t streak_head;
    uint32_t streak_tail;
    uint32_t ray_tip;
    uint32_t spark;
    uint32_t light;
};

inline constexpr uint32_t kFxStreakStrikeWorkSize = 9860;

int32_t fx_streak_strike_main(void* work, int32_t command, const FxStreakStrikeColours& colours);
