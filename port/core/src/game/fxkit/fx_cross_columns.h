#pragma once
// A cluster of upright streaks round one point, each two textured quads
// crossed at right angles, placed and sized by a ring of bytes (the work
// record's random bytes) and stretching as the set ages. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxColumnsDepthTested = 0x01;  // clear: drawn whatever the depth buffer holds
inline constexpr uint8_t kFxColumnsNoFade = 0x40;

struct FxCrossColumns {
    uint8_t life;  // 0 off
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    uint32_t texture;
    uint8_t count;
    uint8_t first;  // the first column's entry in the byte ring
    uint8_t cell;
    uint8_t pad;
    // The 256-byte ring, as a distance in bytes from this record.
    int32_t bytes;
    float rise;
    float spread;
    float half_width;
    FxRgba colour;
    Vec position;
    Vec turn;
};
static_assert(sizeof(FxCrossColumns) == 56);

void fx_cross_columns_link(FxCrossColumns* set, const uint8_t* bytes);
// One tick over `count` consecutive sets.
void fx_cross_columns_tick(FxCrossColumns* sets, int32_t count);
