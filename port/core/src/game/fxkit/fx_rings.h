#pragma once
// Camera-facing rings of the timeline modules: a band brightest along its
// middle and clear at both edges, filled by a disc from a centre colour to the
// band's inner edge; a ring of width 0 is a flash disc. One routine serves the
// pools of three or four rings and the pairs. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxRingSlowDisc = 0x01;  // the centre fades in over 32 ticks
inline constexpr uint8_t kFxRingBlink = 0x02;
inline constexpr uint8_t kFxRingTintedRim = 0x04;
inline constexpr uint8_t kFxRingFlicker = 0x08;
inline constexpr uint8_t kFxRingDiscNearer = 0x10;
inline constexpr uint8_t kFxRingNoFade = 0x40;
inline constexpr uint8_t kFxRingOnTop = 0x80;

struct FxRing {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    FxRgba band;
    FxRgba centre;
    int32_t segments;  // a quarter of the circle's segments, at most 9; 0 or less draws nothing
    float radius;      // outer
    float width;
    float growth;
    Vec position;
    Vec velocity;
    Vec offset;  // for drawing only
};
static_assert(sizeof(FxRing) == 64);

// What a ring is armed with: most are drawn on top with a grey centre.
struct FxRingArm {
    uint8_t life;
    uint8_t delay = 0;
    uint8_t flags = kFxRingOnTop;
    FxRgba band;
    FxRgba centre = {192, 192, 192, 192};
    float radius, width, growth;
};

// Arms `ring` at `position` with `life` as its initial life too and 9 segments.
void fx_ring_arm(FxRing* ring, const FxRingArm& arm, const Vec& position);

// One tick over `count` consecutive rings: grow, move, age and draw each.
void fx_ring_pool_tick(FxRing* rings, int32_t count);
