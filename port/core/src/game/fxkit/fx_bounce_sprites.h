#pragma once
// Camera-facing chips that fall under their own gravity, bounce on the ground
// a set number of times (damped when they ask for it) and then end, fading over
// their last three ticks. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxBounceDamped = 0x01;  // a contact keeps 0.3 of the speed, upward
inline constexpr uint8_t kFxBounceEased = 0x02;   // the step eases out over the life
inline constexpr uint8_t kFxBounceTurnShift = 4;  // bits 4-5: quarter turns of the picture
inline constexpr uint8_t kFxBounceNoFade = 0x40;

struct FxBounceSprite {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_total;
    uint8_t flags;
    uint32_t texture;
    FxRgba colour;
    uint8_t blend;
    uint8_t bounces;  // ground contacts it survives
    uint8_t pad[2];
    float size;  // half the edge
    float growth;
    float gravity;
    float ease_bias;  // added to the cosine of the eased step
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxBounceSprite) == 56);

void fx_bounce_sprites_tick(FxBounceSprite* sprites, int32_t count);
