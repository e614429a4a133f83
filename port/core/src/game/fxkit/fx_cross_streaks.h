#pragma once
// Streaks of light made of four fins crossed along their axis, so that they
// read as a line from every side: textured streaks whose heads home in on a
// monster's attachment point or on one world point, reaching it as their life
// runs out, and untextured beams that stand still between two points.
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"  // the no-fade flag
#include "port/core/src/game/state/battle_state.h"

inline constexpr uint8_t kFxStreakLongTail = 0x02;  // three steps long instead of one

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

// A streak whose target is the one point its pool's tick is given.
struct FxCrossStreakTo {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    float width;
    FxRgba rim;
    FxRgba axis;
    Vec head;
};
static_assert(sizeof(FxCrossStreakTo) == 28);

void fx_cross_streaks_to_tick(FxCrossStreakTo* streaks, int32_t count, const Vec& target);

// A beam that neither moves nor fades; no flag is read.
struct FxCrossBeam {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    float spare;  // spawns write 1.0 here; nothing reads it
    float width;
    FxRgba rim;
    FxRgba axis;
    Vec from;
    Vec to;
};
static_assert(sizeof(FxCrossBeam) == 44);

void fx_cross_beams_tick(FxCrossBeam* beams, int32_t count);
