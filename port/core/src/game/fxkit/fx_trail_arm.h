#pragma once
// The arming of the ribbon a module trails from its owner's joints: every
// module differs only in the values below.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/state/battle_state.h"

// The trail's own values, by its field names; the defaults are the common
// ribbon from point 1 to point 0, drawn twice, at full width, 8 samples a rail.
struct FxTrailArm {
    uint8_t life;
    uint8_t flags = kFxTrailTwice;
    uint8_t mode = 0;
    uint8_t history = 8;
    uint8_t point_1 = 1, point_2 = 0, point_3 = 0;
    float width = 1.0f;
    FxRgba colour_a, colour_b;
};

// Arms `trail` on the pool `points` of `pool_size` entries, textured and
// following the `owner`'s points; the rest of the record cleared.
void fx_trail_arm(FxTrail* trail, FxTrailPoint* points, uint8_t pool_size, uint32_t texture, MonsterMask owner,
                  const FxTrailArm& arm);
