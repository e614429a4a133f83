#pragma once
// Textured bands between two radii, whole rings or half rings, whose plane is
// tilted about its y axis inside a frame turned by Euler angles; they can grow
// and turn every tick. The texture is looked up by index on every tick, so a
// change of skin shows at once. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxBandCompareAlways = 0x01;
inline constexpr uint8_t kFxBandHalf = 0x02;
inline constexpr uint8_t kFxBandShortFade = 0x04;  // over the last four ticks instead of eight
inline constexpr uint8_t kFxBandNoFade = 0x40;

struct FxRingBand {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    FxRgba colour_inner;  // u = 0
    FxRgba colour_outer;  // u = 1
    uint8_t blend;
    uint8_t quarter_segments;  // 0 draws nothing
    uint8_t texture_index;     // a battle effect texture
    uint8_t pad;
    float tilt;  // degrees about the band's y axis
    float radius_outer;
    float radius_inner;
    float growth_outer;
    float growth_inner;
    float v_span;       // the texture's v over the whole band
    float first_angle;  // degrees
    float angle_step;   // degrees a tick
    Vec position;
    Vec rotation;
};
static_assert(sizeof(FxRingBand) == 72);

// One tick over `count` bands: grow, turn, age and draw each.
void fx_ring_band_tick(FxRingBand* bands, int32_t count);
