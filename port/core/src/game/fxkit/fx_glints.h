#pragma once
// Flat four-pointed diamonds that face the camera and turn in their plane,
// their long axis growing over their first ticks and then, when asked,
// shrinking with their life; bright at the centre, fading at the tips.
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxGlintShrinkWidth = 0x01;   // over the ticks past the growth
inline constexpr uint8_t kFxGlintShrinkLength = 0x02;
inline constexpr uint8_t kFxGlintNoFade = 0x40;
inline constexpr uint8_t kFxGlintFront = 0x80;  // queued at bucket 1

struct FxGlint {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    FxRgba base;  // at the centre
    FxRgba tip;
    uint8_t grow_frames;  // the length grows while fewer ticks than this have passed
    uint8_t pad[3];
    float width;   // half the distance to the side tips
    float length;  // half the distance to the long tips
    float angle;   // degrees
    float length_step;
    float angle_step;
    Vec position;
};
static_assert(sizeof(FxGlint) == 48);

void fx_glints_tick(FxGlint* glints, int32_t count);
