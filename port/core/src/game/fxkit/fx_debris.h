#pragma once
// Chips of debris: camera-facing squares that fly out, fall, may bounce a set
// number of times on the ground and vanish; an eased chip slows down over its
// life. The same pool is also known as the bouncing sprites (FxBounceSprite).
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxDebrisDamped = 0x01;  // a ground contact keeps 30 % of the speed, upward
inline constexpr uint8_t kFxDebrisEased = 0x02;
inline constexpr uint8_t kFxDebrisTurnShift = 4;  // bits 4-5: quarter turns of the image
inline constexpr uint8_t kFxDebrisNoFade = 0x40;

struct FxDebris {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint32_t texture;
    FxRgba colour;
    uint8_t blend;
    uint8_t bounces;  // ground contacts left before the chip dies
    uint8_t pad[2];
    float size;  // half the edge
    float growth;
    float gravity;
    float ease;  // the easing curve's offset
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxDebris) == 56);

// A blow's throw of chips from one point: each waits 0-15 ticks, lives `life`
// and 0-15 ticks more, takes a random quarter turn and one of four textures,
// and flies off at a drawn speed. The blows differ only in their colour.
struct FxDebrisThrow {
    FxRgba colour;
    int32_t count = 80;
    uint8_t life = 28;
    uint8_t flags = kFxDebrisDamped | kFxDebrisEased | kFxDebrisNoFade;  // besides the drawn quarter turn
    uint8_t bounces = 1;
    float size = 1.6f, growth = -0.01f, gravity = -0.1f, ease = 1.3f;
    int32_t spread = 150;  // hundredths, the whole range of the drawn sideways speeds
    int32_t rise_spread = 180;  // the same for the upward speed
    float rise = 0.25f;  // added to the drawn upward speed
};

// Throws the chips from the free records of `pool`, drawing each one's texture
// from the four handles at `textures`; those that find no record are skipped.
void fx_debris_throw(FxDebris* pool, int32_t pool_size, const uint32_t* textures, const FxDebrisThrow& chips,
                     const Vec& from);

// One tick over `count` chips: move, bounce, age and draw every live one.
void fx_debris_pool_tick(FxDebris* pool, int32_t count);
