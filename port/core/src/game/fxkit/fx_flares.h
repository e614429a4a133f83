#pragma once
// Flares: turning, growing squares of one battle effect texture that stay
// where they were spawned, bright ones added in one of three colours, dark ones
// subtracted in grey; each fades in over its first eight ticks and out over its
// last eight. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr uint8_t kFxFlareDark = 0x01;
inline constexpr uint8_t kFxFlareViolet = 0x02;
inline constexpr uint8_t kFxFlareBlue = 0x04;  // over violet
inline constexpr uint8_t kFxFlareTurnShift = 4;  // bits 4-5: quarter turns of the picture

struct FxFlare {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    float radius;  // centre to corner
    float growth;
    float angle;  // degrees
    float spin;   // degrees a tick
    Vec position;
};
static_assert(sizeof(FxFlare) == 32);

// One tick over `count` flares: age, grow, turn and draw each.
void fx_flare_pool_tick(FxFlare* pool, int32_t count);
