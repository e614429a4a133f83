#pragma once
// Flash discs of the timeline modules: soft camera-facing discs whose centre
// colour fades out to their rim, ringed by a halo band that peaks at its middle,
// drawn untextured, additively and over whatever the depth buffer holds. Events
// spawn them by writing records; one step moves, ages and draws a pool. Main
// thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxFlashSlowFadeIn = 0x01;  // the centre fades in over 32 ticks of age, not 8
inline constexpr uint8_t kFxFlashBlink = 0x02;       // the centre's alpha halved on odd life
inline constexpr uint8_t kFxFlashRimTint = 0x04;     // the centre's rim takes the halo's hue
inline constexpr uint8_t kFxFlashFlicker = 0x08;     // one random number a tick may halve the alphas
inline constexpr uint8_t kFxFlashCentreBehind = 0x10;  // the centre ten buckets below the halo
inline constexpr uint8_t kFxFlashNoFade = 0x40;
inline constexpr uint8_t kFxFlashFixedBucket = 0x80;  // every prim into bucket 1

struct FxFlashDisc {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t full_life;
    uint8_t flags;
    FxRgba halo_color;
    FxRgba center_color;
    int32_t segments;  // a quarter turn's; drawn with at most 9, none at 0 or less
    float radius;      // the halo band's outer edge
    float halo_width;  // the centre ends at radius - halo_width
    float growth;
    Vec pos;
    Vec vel;
    Vec offset;  // added to pos for drawing only
};
static_assert(sizeof(FxFlashDisc) == 64);

// One tick over `count` consecutive discs.
void fx_flash_discs_tick(FxFlashDisc* discs, int32_t count);
