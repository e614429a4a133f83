#pragma once
// Bursts of kite-shaped streaks flying out of a point along directions read
// from the work record's random bytes: a young ray is a spike growing out of
// the centre, an old one a streak whose tail follows its head a few ticks of
// travel behind. The aimed form turns the whole burst by Euler angles and reads
// five bytes a ray whose vertical one is never negative. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxStreakUpward = 0x01;  // five bytes a ray, the vertical one alone
inline constexpr uint8_t kFxStreakLift = 0x01;    // aimed form: a vertical part below half is raised by half
inline constexpr uint8_t kFxStreakCompareAlways = 0x02;
inline constexpr uint8_t kFxStreakMirror = 0x04;
inline constexpr uint8_t kFxStreakNoFade = 0x40;

struct FxStreakBurst {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_total;
    uint8_t flags;
    uint32_t texture;
    // The 256 random bytes, as a distance in bytes from this record.
    int32_t random;
    FxRgba colour_head;
    FxRgba colour_tail;
    uint8_t ray_count;
    uint8_t random_first;
    uint8_t cell;
    uint8_t pad;
    int32_t length_cap;  // the most ticks of travel a ray's length covers
    float rise;          // 0 counts as 1
    float spread;
    float half_width;
    float half_width_step;
    Vec position;
};
static_assert(sizeof(FxStreakBurst) == 56);

void fx_streak_burst_link(FxStreakBurst* burst, const uint8_t* random_bytes);

// A burst as the timeline modules name its fields: `life_length` is this
// record's `life_total`, `count` and `first` its `ray_count` and
// `random_first`, `lag` its `length_cap`, `length` its `spread` (the reach
// scale) and `width_growth` its `half_width_step`.
struct FxTimelineStreakBurst {
    uint8_t life, delay, life_length, flags;
    uint32_t texture;
    FxRgba head_color, tail_color;
    uint8_t count, first, cell;
    int32_t lag;
    float rise = 0.0f;  // 0 means no factor; the timeline modules leave it so
    float length, half_width, width_growth;
    Vec pos;
};

// Fills `burst` with `v`, its bytes the work record's `random_bytes`.
void fx_streak_burst_fill(FxStreakBurst* burst, const FxTimelineStreakBurst& v, const uint8_t* random_bytes);
void fx_streak_burst_tick(FxStreakBurst* bursts, int32_t count);

// A burst whose frame `rotation` turns; its rays never point down in that frame.
struct FxAimedStreakBurst {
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
    float rise;  // on the vertical part; 0 makes every ray flat
    float half_width;
    float half_width_step;
    Vec position;
    Vec rotation;
};
static_assert(sizeof(FxAimedStreakBurst) == 64);

void fx_aimed_streak_burst_link(FxAimedStreakBurst* burst, const uint8_t* random_bytes);
void fx_aimed_streak_burst_tick(FxAimedStreakBurst* bursts, int32_t count);

// The aimed burst as the timeline modules name its fields, which keep it in
// their work records: the same fields in the same order, drawn by the same code.
inline constexpr uint8_t kFxSprayLifted = kFxStreakLift;
inline constexpr uint8_t kFxSprayCompareAlways = kFxStreakCompareAlways;
inline constexpr uint8_t kFxSprayMirror = kFxStreakMirror;
inline constexpr uint8_t kFxSprayNoFade = kFxStreakNoFade;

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
