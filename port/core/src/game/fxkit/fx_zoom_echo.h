#pragma once
// Zoom echoes of a monster: its model drawn alone into copy target 3, then
// laid over the whole screen in layers, each one enlarged a step more about
// the point where the monster stands on the screen. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr uint8_t kFxEchoNearer = 0x01;     // the monster's bucket + 10 instead of - 10
inline constexpr uint8_t kFxEchoBucketTwo = 0x02;  // bucket 2, whatever else is set
inline constexpr uint8_t kFxEchoBucketZero = 0x80;

struct FxZoomEcho {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_length;
    uint8_t flags;
    uint8_t layers;  // drawn per tick; 0 none
    uint8_t blend;
    uint8_t pad[2];
    MonsterMask mask;  // its first monster is pictured
    float zoom_step;   // how far each further layer pulls the picture's edges in
    FxRgba colour;
};
static_assert(sizeof(FxZoomEcho) == 20);

// One tick over `count` consecutive echoes.
void fx_zoom_echo_tick(FxZoomEcho* echoes, int32_t count);
