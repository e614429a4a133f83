#pragma once
// Camera-facing textured squares that turn about their centre and grow or
// shrink, fading in over their first ticks and out over their last, in one of
// three glow colours or as a grey subtracted from the scene. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"  // the quarter-turn bits

inline constexpr uint8_t kFxSpinSubtract = 0x01;
inline constexpr uint8_t kFxSpinPurple = 0x02;  // glow colours; neither: orange
inline constexpr uint8_t kFxSpinBlue = 0x04;  // before the purple

struct FxSpinQuad {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    float radius;  // centre to corner
    float radius_step;
    float angle;  // degrees
    float angle_step;
    Vec position;
};
static_assert(sizeof(FxSpinQuad) == 32);

// One tick over `count` squares showing battle effect texture `texture`.
void fx_spin_quads_tick(FxSpinQuad* quads, int32_t count, int32_t texture);
