/*
 * Starts one ripple in the caller's pool by filling a free record with its life, look and radii;
 * the pool's own tick then ages and draws it.
 */
#include "port/core/src/game/fxkit/fx_ground_ripple.h"

#include "port/core/src/game/fxkit/fx_timeline.h"

void fx_ground_ripple_arm(FxGroundRing* pool, int32_t count, const FxGroundRippleArm& arm, uint32_t texture,
                          const Vec& at) {
    FxGroundRing* r = fx_pool_take(pool, count);
    if (r == nullptr) return;
    r->life = r->total = arm.life;
    r->delay = 0;
    r->flags = 0;
    r->texture = texture;
    // Alpha 0 makes the centre clear.
    r->colour_b = {32, 32, 32, 0};
    r->colour_a = {96, 96, 96, 64};
    r->segments = 9;
    r->radius_a = arm.radius_a;
    r->radius_b = 0.0f;
    r->growth_a = arm.growth_a;
    r->growth_b = arm.growth_b;
    r->u_step = 0.5f;
    r->position = {at.x, 0.5f, at.z};
}
