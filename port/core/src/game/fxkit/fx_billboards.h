#pragma once
// A pool of camera-facing textured squares that grow or shrink, travel
// straight, fall, or slow to a stop along a half cosine, turn their picture by
// quarter turns and fade. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxBillboardPlain = 0x01;     // texture 1, clamped, blended; else texture 2 mirrored, added
inline constexpr uint8_t kFxBillboardEased = 0x02;     // slows to a stop over life0 ticks
inline constexpr uint8_t kFxBillboardGravity = 0x04;   // without easing
inline constexpr uint8_t kFxBillboardOnTop = 0x08;     // drawn whatever the depth buffer holds
inline constexpr uint8_t kFxBillboardTurnShift = 4;    // two bits of quarter turns
inline constexpr uint8_t kFxBillboardNoFade = 0x40;
inline constexpr uint8_t kFxBillboardFront = 0x80;     // queued at bucket 1

struct FxBillboard {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;  // the eased travel's period
    uint8_t flags;
    FxRgba colour;
    float size;  // half the side
    float size_step;
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxBillboard) == 40);

inline constexpr int32_t kFxBillboards = 200;

// One tick over the pool of kFxBillboards records.
void fx_billboards_tick(FxBillboard* pool);
