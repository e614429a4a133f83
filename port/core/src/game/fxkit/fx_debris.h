#pragma once
// Chips of debris: camera-facing squares that fly out, fall, may bounce a set
// number of times on the ground and vanish; an eased chip slows down over its
// life. Main thread only.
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

// One tick over `count` chips: move, bounce, age and draw every live one.
void fx_debris_pool_tick(FxDebris* pool, int32_t count);
