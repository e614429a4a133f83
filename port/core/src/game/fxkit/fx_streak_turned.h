#pragma once
// Streak bursts that turn as a whole by their own Euler angles, each ray's
// height a byte's share of the spread times the rise. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"

// The burst that turns as a whole: a ray's height is one byte's share of
// `spread` x `rise` (0 lays the rays flat), and with `kFxStreakRaisedRise` a
// share below a half is raised by a half; five bytes a ray.
inline constexpr uint8_t kFxStreakRaisedRise = 0x01;

struct FxStreakTurned {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_total;
    uint8_t flags;
    uint32_t texture;
    int32_t random;  // as in FxStreakBurst
    FxRgba colour_head;
    FxRgba colour_tail;
    uint8_t ray_count;
    uint8_t random_first;
    uint8_t cell;
    uint8_t length_cap;
    float spread;
    float rise;
    float half_width;
    float half_width_step;
    Vec position;
    Vec rotation;  // Euler angles of the whole burst
};
static_assert(sizeof(FxStreakTurned) == 64);

void fx_streak_turned_link(FxStreakTurned* burst, const uint8_t* random_bytes);
void fx_streak_turned_tick(FxStreakTurned* bursts, int32_t count);
