#pragma once
// Sprays of kite-shaped streaks: like the streak bursts, but the whole spray is
// turned by its own Euler angles and no streak points below the spray's own
// level plane, so a row of them can be laid along a path. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxSprayLifted = 0x01;  // vertical parts below half are raised by half
inline constexpr uint8_t kFxSprayCompareAlways = 0x02;
inline constexpr uint8_t kFxSprayMirror = 0x04;
inline constexpr uint8_t kFxSprayNoFade = 0x40;

struct FxStreakSpray {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_length;
    uint8_t flags;
    uint32_t texture;
    // The 256 random bytes, as a distance in bytes from this record.
    int32_t bytes;
    FxRgba head_color;
    FxRgba tail_color;
    uint8_t count;
    uint8_t first;  // the first streak's bytes
    uint8_t cell;
    uint8_t lag;  // ticks of age before the tail leaves the point
    float length;
    float rise;  // on the vertical part, always (0 lays the spray flat)
    float half_width;
    float width_growth;
    Vec pos;
    Vec rot;  // Euler angles in radians
};
static_assert(sizeof(FxStreakSpray) == 64);

void fx_streak_spray_link(FxStreakSpray* spray, const uint8_t* random_bytes);
void fx_streak_spray_tick(FxStreakSpray* sprays, int32_t count);
