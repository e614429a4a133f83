#pragma once
// Falling sparks drawn as short three-point lines from their next position
// back to the last, bright at the head and dark at the tail, all in one run
// whose line width the pool's first record gives. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr uint8_t kFxSparkBounce = 0x01;   // the vertical speed turns at the floor
inline constexpr uint8_t kFxSparkNoFloor = 0x02;

struct FxSparkLine {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint8_t line_width;  // read from the pool's first record only
    uint8_t gravity;     // the vertical speed drops by gravity / 100 a tick
    uint8_t pad[2];
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxSparkLine) == 32);

// Moves, ages and draws every live record.
void fx_spark_lines_tick(FxSparkLine* sparks, int32_t count);
