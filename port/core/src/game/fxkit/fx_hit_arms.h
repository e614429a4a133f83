#pragma once
// Arming the records that the timeline modules start at a hit, from a table
// of values: a star of rays, a set of crossed columns, and rings cleared of
// what their last run left. Each record is cleared before it is armed. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"

struct FxRayBurstArm {
    uint8_t life;
    uint8_t delay = 0;
    uint8_t flags = 0;
    FxRgba tip, centre;
    uint8_t rays;
    float rise = 0.0f, reach, half_width;
    Vec spin = {0.0f, 0.0f, 0.0f};
    // A pool record armed again goes on from the turn its last run reached,
    // rather than from none; with keep_spin it also turns on as fast as then,
    // and `spin` is not used.
    bool keep_turn = false;
    bool keep_spin = false;
};

struct FxCrossColumnsArm {
    uint8_t life;
    uint8_t count;
    uint8_t cell;
    float rise, spread, half_width;
    FxRgba colour;
};

// The burst's first byte is drawn from the random generator; its rays come
// from the work record's random bytes.
void fx_ray_burst_arm(FxRayBurst* burst, const FxRayBurstArm& arm, const uint8_t* random_bytes, const Vec& position);
// The first free burst of a pool armed and returned; none when every one is busy.
FxRayBurst* fx_ray_burst_pool_arm(FxRayBurst* pool, int32_t count, const FxRayBurstArm& arm,
                                  const uint8_t* random_bytes, const Vec& position);

// The set's first column is drawn from the random generator; `turn` is about z.
void fx_cross_columns_arm(FxCrossColumns* set, const FxCrossColumnsArm& arm, uint32_t texture,
                          const uint8_t* random_bytes, const Vec& position, float turn);

void fx_ring_clear_arm(FxRing* ring, const FxRingArm& arm, const Vec& position);
// The first free ring of a pool armed; none when every one is busy.
void fx_ring_pool_arm(FxRing* pool, int32_t count, const FxRingArm& arm, const Vec& position);
