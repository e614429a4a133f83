#pragma once
// Sprays of kite-shaped streaks: like a streak burst, but turned as a whole by
// the spray's own angles, with five random bytes a streak, and climbing at a
// rate that is a fraction of the spray's full vertical rate rather than a
// signed difference. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxSprayHalfUp = 0x01;  // every streak climbs at least half the full rate
inline constexpr uint8_t kFxSprayCompareAlways = 0x02;
inline constexpr uint8_t kFxSprayMirror = 0x04;  // a mirrored 2 x 2 texture when no cell is named
inline constexpr uint8_t kFxSprayNoFade = 0x40;

struct FxStreakSpray {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t full_life;
    uint8_t flags;
    uint32_t texture;
    // The 256 random bytes, as a distance in bytes from this record.
    int32_t random;
    FxRgba head_color;
    FxRgba tail_color;
    uint8_t count;
    uint8_t first_byte;
    uint8_t atlas_cell;
    uint8_t tail_frames;  // the most ticks of travel a streak's length covers
    float reach;
    float v_scale;  // the full vertical rate, in units of reach
    float half_width;
    float width_step;
    Vec pos;
    Vec rot;  // Euler angles in radians
};
static_assert(sizeof(FxStreakSpray) == 64);

// Euler angles (pitch, heading, 0) that turn the local +y axis onto `d`; an
// arc tangent whose second argument is 0 gives a quarter turn by the sign of its first.
Vec fx_aim_up_axis(const Vec& d);

void fx_streak_spray_link(FxStreakSpray* spray, const uint8_t* random_bytes);
// One tick over `count` consecutive sprays: age, widen and draw each.
void fx_streak_sprays_tick(FxStreakSpray* sprays, int32_t count);
