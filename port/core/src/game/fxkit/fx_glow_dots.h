#pragma once
// Small textured glows that face the camera and swell to their peak size over
// the first half of their life, then shrink to nothing. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr uint8_t kFxGlowDotNoFade = 0x40;
inline constexpr uint8_t kFxGlowDotFront = 0x80;  // queued at bucket 0

struct FxGlowDot {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;  // times the swell
    uint8_t flags;
    float size;  // the peak half side
    Vec position;
};
static_assert(sizeof(FxGlowDot) == 20);

// The half side a glow draws at this life: rising by size x 2 / life0 a tick
// until half its life has passed, then falling as fast to 0.
float fx_glow_dot_half_side(const FxGlowDot& dot);

// One tick over `count` consecutive glows: age and draw each with effect texture `texture`.
void fx_glow_dots_tick(FxGlowDot* dots, int32_t count, int32_t texture);
