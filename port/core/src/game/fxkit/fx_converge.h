#pragma once
// The converging streaks part: 128 short streaks that start on a sphere around
// the actor's point and run onto it, over and over, until the module asks them
// to stop (phase 0xFFFF); then each finishes its run and the part ends. A
// missing texture leaves the streaks without one; they are queued all the
// same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxConvergeStreaks = 128;
inline constexpr int32_t kFxConvergePoints = 5;

struct FxConvergePart {
    uint32_t tex;
    Vec centre;
    int32_t count;
    int32_t phase;
    int32_t progress[kFxConvergeStreaks];
    int32_t speed, accel;
    float radius, width;
    int32_t spacing;
    float lift;
    FxRgba head_rgba, tail_rgba;
};

// A module's constants for the part.
struct FxConvergeLook {
    int32_t stagger, speed, accel;
    float radius, width;
    int32_t spacing;
    FxRgba head_rgba, tail_rgba;
};

// How many points a streak has, how many spacings past the centre its head
// runs before it starts again, and how much of the texture one segment shows.
struct FxConvergeShape {
    int32_t points;
    int32_t limit_spacings;
    float tex_span;
};
inline constexpr FxConvergeShape kFxConvergeStreak = {kFxConvergePoints, kFxConvergePoints - 1, 0.25f};

// 1 when its texture was had.
int fx_converge_init(FxConvergePart* part, const FxConvergeLook& look);
void fx_converge_update(const EffectWorkHeader* h, FxConvergePart* part,
                        const FxConvergeShape& shape = kFxConvergeStreak);
