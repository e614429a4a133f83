#pragma once
// The sparks a blow throws up from its point to bounce on the ground: each
// waits a drawn number of ticks, is drawn additive and flies off at a drawn
// speed, upward on the whole. The blows differ in the values below. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"

struct FxBouncingSparks {
    int32_t count;
    uint8_t delay = 0;  // ticks of wait besides the drawn ones
    uint8_t delay_mask = 15;  // the drawn wait: a drawn byte masked by this; 0 draws none
    uint8_t life;
    uint8_t life_mask = 0;  // a drawn 0 to life_mask ticks more, drawn after the wait
    uint8_t flags = kFxSpriteBounce;
    FxRgba colour;
    float size, growth, gravity;
    float rise;  // the bias of the drawn upward speed
    int32_t rise_spread = 220;  // hundredths, the whole range of the drawn upward speeds
    int32_t spread = 190;  // hundredths, the whole range of the drawn sideways speeds
};

// Throws the sparks from the free records of `pool`; those that find none are skipped.
void fx_bouncing_sparks_throw(FxSprite* pool, int32_t pool_size, uint32_t texture, const FxBouncingSparks& sparks,
                              const Vec& from);
