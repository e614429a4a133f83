#pragma once
// Streaks of light made of four textured fins crossed along their axis, so
// that they read as a line from every side, their heads homing in on a
// monster's attachment point and reaching it as their life runs out.
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr uint8_t kFxStreakLongTail = 0x02;  // three steps long instead of one
inline constexpr uint8_t kFxStreakNoFade = 0x40;

struct FxCrossStreak {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    MonsterMask point_mask;  // whose attachment point the head homes in on
    uint32_t point;
    float width;  // each fin's reach from the axis
    FxRgba rim;
    FxRgba axis;
    Vec head;
};
static_assert(sizeof(FxCrossStreak) == 36);

void fx_cross_streaks_tick(FxCrossStreak* streaks, int32_t count);
