#pragma once
// What the streak sprays of b088 and b110 draw alike: each streak is one frame
// of an animated strip, a frame further along for every tick and every streak,
// and a light follows the spray, climbing while it waits and flies and dying
// away once it fades. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

// The strip in the streak texture, in texels; frames of `u_step` side by side.
struct FxStreakStrip {
    int16_t tex_w, tex_h, u_base, v_base, u_step;
    uint16_t v_span;
};
static_assert(sizeof(FxStreakStrip) == 12);

// Sets the corners' texture coordinates to streak `j`'s frame on update `count`.
void fx_streak_strip_frame(GfxQuadTex* q, const FxStreakStrip& strip, int32_t count, int32_t j);

struct FxSprayLight {
    int32_t level;  // 0x4000 full
    int32_t slot, flags;
    uint8_t colour[3];
    Vec position;
};
static_assert(sizeof(FxSprayLight) == 28);

// Moves the light to `at` and its level one step for the spray's `phase`
// (waiting in 0 and 1, flying below the last fade phase), then sets it.
void fx_spray_light(FxSprayLight* light, int32_t phase, const Vec& at);
