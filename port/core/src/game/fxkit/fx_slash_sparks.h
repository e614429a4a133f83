#pragma once
// The sparks a slash throws along its line: each starts scattered about the
// blow on the ground plane and flies along the line tilted about z, the first
// share one way, the rest the other. The blows differ in the values below.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"

struct FxSlashSparks {
    int32_t count;
    int32_t rising;       // the first this many fly up the line, the rest down it
    uint8_t life;
    uint8_t delay_base;   // plus a drawn 0..15
    uint8_t cell;
    FxRgba colour;
    float size, growth;
    int32_t scatter;      // hundredths, the whole range of the start's x and z offsets
    int32_t speed_range;  // hundredths, the whole range of the drawn speed along the line
    float speed;          // its bias, the sign set by the spark's way
};

// Throws the sparks, drawn additive, from the free records of `pool`; those
// that find none are skipped. `tilt` turns the line about z.
void fx_slash_sparks_throw(FxSpinSprite* pool, int32_t pool_size, uint32_t texture, const FxSlashSparks& sparks,
                           const Vec& at, float tilt);
