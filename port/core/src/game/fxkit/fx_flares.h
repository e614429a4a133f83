#pragma once
// Flares: turning, growing squares of one battle effect texture that stay
// where they were spawned, bright ones added in one of three colours, dark ones
// subtracted in grey; each fades in over its first eight ticks and out over its
// last eight. Motes are the same turning squares with a texture and colour of
// their own, placed anew by their module on every tick. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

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

inline constexpr uint8_t kFxMoteMirror = 0x01;  // the picture in 2 x 2 mirrored tiles
inline constexpr uint8_t kFxMoteTurnShift = 4;
inline constexpr uint8_t kFxMoteNoFade = 0x40;

struct FxMote {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    uint32_t texture;
    FxRgba colour;  // its alpha is the fades' full alpha
    float radius;   // centre to corner
    float growth;
    float spin;  // degrees a tick of age
    Vec position;
};
static_assert(sizeof(FxMote) == 36);

// One tick over `count` motes: age, grow and draw each where its module put it.
void fx_mote_pool_tick(FxMote* pool, int32_t count);
