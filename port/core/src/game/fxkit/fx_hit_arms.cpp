/*
 * Zeroes a hit record, copies a table's values into it and leaves it ready for its ticks. Bursts
 * and columns also draw a random starting byte and are then linked to the caller's random bytes.
 * The pool variants look for a free record first and arm nothing when there is none.
 */
#include "port/core/src/game/fxkit/fx_hit_arms.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_timeline.h"

void fx_ray_burst_arm(FxRayBurst* burst, const FxRayBurstArm& arm, const uint8_t* random_bytes, const Vec& position) {
    // Both are read before the clear, which would wipe them; the arm's two keep switches then
    // decide separately whether each goes back in.
    const Vec turned = burst->rotation, spin = burst->spin;
    std::memset(burst, 0, sizeof(*burst));
    if (arm.keep_turn) burst->rotation = turned;
    burst->life = burst->life0 = arm.life;
    burst->delay = arm.delay;
    burst->flags = arm.flags;
    burst->tip = arm.tip;
    burst->centre = arm.centre;
    burst->rays = arm.rays;
    burst->first_byte = fx_rnd_byte();
    // The link is given only the record and the bytes, so the ray count and first byte must
    // already be set.
    fx_ray_burst_link(burst, random_bytes);
    burst->rise = arm.rise;
    burst->reach = arm.reach;
    burst->half_width = arm.half_width;
    burst->position = position;
    burst->spin = arm.keep_spin ? spin : arm.spin;
}

FxRayBurst* fx_ray_burst_pool_arm(FxRayBurst* pool, int32_t count, const FxRayBurstArm& arm,
                                  const uint8_t* random_bytes, const Vec& position) {
    FxRayBurst* burst = fx_pool_take(pool, count);
    if (burst != nullptr) fx_ray_burst_arm(burst, arm, random_bytes, position);
    return burst;
}

void fx_cross_columns_arm(FxCrossColumns* set, const FxCrossColumnsArm& arm, uint32_t texture,
                          const uint8_t* random_bytes, const Vec& position, float turn) {
    std::memset(set, 0, sizeof(*set));
    set->life = set->total = arm.life;
    set->texture = texture;
    set->count = arm.count;
    set->first = fx_rnd_byte();
    set->cell = arm.cell;
    fx_cross_columns_link(set, random_bytes);
    set->rise = arm.rise;
    set->spread = arm.spread;
    set->half_width = arm.half_width;
    set->colour = arm.colour;
    set->position = position;
    set->turn = {0.0f, 0.0f, turn};
}

void fx_ring_clear_arm(FxRing* ring, const FxRingArm& arm, const Vec& position) {
    std::memset(ring, 0, sizeof(*ring));
    fx_ring_arm(ring, arm, position);
}

void fx_ring_pool_arm(FxRing* pool, int32_t count, const FxRingArm& arm, const Vec& position) {
    // With no free ring the call does nothing, and unlike fx_ray_burst_pool_arm it does not tell
    // the caller.
    if (FxRing* ring = fx_pool_take(pool, count)) fx_ring_clear_arm(ring, arm, position);
}
