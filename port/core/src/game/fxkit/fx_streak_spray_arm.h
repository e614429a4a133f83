#pragma once
// The arming of a streak spray a blow lays at one point: the blows differ in
// the values below and in where, when and which way each spray stands.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"

// The spray's own values, by its field names.
struct FxStreakSprayArm {
    uint8_t life;
    uint8_t cell;
    uint8_t count;
    uint8_t lag;
    float length, rise, half_width, width_growth;
    FxRgba head_color, tail_color;
};

// Where one spray of a blow stands: its wait, its point and its Euler angles.
struct FxStreakSprayPlace {
    uint32_t texture;
    uint8_t delay;
    Vec pos;
    Vec rot;
};

// Arms `spray` drawn on every depth, on the work record's random bytes; its
// first streak is drawn from the random generator.
void fx_streak_spray_arm(FxStreakSpray* spray, const FxStreakSprayArm& arm, const FxStreakSprayPlace& place,
                         const uint8_t* random_bytes);
