#pragma once
// Camera-facing glints that flicker through four cells of battle effect
// texture 55, one a tick, while they fly straight or on an eased step, bounce
// or end on the ground, may blink, and fade over their last three ticks. Main
// thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxAnimBounce = 0x01;
inline constexpr uint8_t kFxAnimDieOnGround = 0x02;
inline constexpr uint8_t kFxAnimBlink = 0x04;
inline constexpr uint8_t kFxAnimEased = 0x08;
inline constexpr uint8_t kFxAnimTurnShift = 4;  // bits 4-5: quarter turns of the picture
inline constexpr uint8_t kFxAnimNoFade = 0x40;

struct FxAnimSprite {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_total;  // drives the animation and the eased step
    uint8_t flags;
    FxRgba colour;
    float size;  // half the edge
    float growth;
    float gravity;
    float ease_bias;
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxAnimSprite) == 48);

void fx_anim_sprites_tick(FxAnimSprite* sprites, int32_t count);
