#pragma once
// Flared cones of light: a band of textured quads between a ring about a
// monster's attachment point and a wider or narrower ring further along an
// axis, the texture scrolling on every other tick, the radii opening at the
// start and closing at the end. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr uint8_t kFxConeTwice = 0x01;       // each quad queued twice
inline constexpr uint8_t kFxConeStoredAxis = 0x02;  // the axis field, not point A to point B
inline constexpr uint8_t kFxConeEnvelope = 0x04;    // radii open over 4 ticks and close over the last 4

struct FxConeBand {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint32_t texture;
    uint8_t segments;  // quads a quarter turn, at most 9
    uint8_t point_a;   // the anchor
    uint8_t point_b;   // where the axis aims without kFxConeStoredAxis
    uint8_t pad;
    MonsterMask mask;
    float radius_a, radius_b;
    float height;  // of ring B along the axis
    float scroll;  // texture offset on ticks with an even life
    FxRgba colour_b;
    FxRgba colour_a;
    Vec axis;
};
static_assert(sizeof(FxConeBand) == 52);

// Ages and draws every live record.
void fx_cone_bands_tick(FxConeBand* cones, int32_t count);
