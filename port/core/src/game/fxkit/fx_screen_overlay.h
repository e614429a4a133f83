#pragma once
// The screen's picture (copy target 0) laid back over the whole view, reaching
// `margin` pixels beyond it on every side, in one colour: a fading afterimage.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxOverlayFades = 0x01;  // over the last 16 lives

struct FxScreenOverlay {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint8_t blend;
    uint8_t pad[3];
    float margin;
    FxRgba colour;
};
static_assert(sizeof(FxScreenOverlay) == 16);

void fx_screen_overlay_tick(FxScreenOverlay* overlay);
