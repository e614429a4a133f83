/*
 * Finds the target's centre, moves it to the look's height and arms the rays, halo, flash, sparks
 * and point light at that one point. The caller supplies the objects to arm and the values that
 * vary between attacks, and gets the point back so that it can place its own effects there.
 */
#include "port/core/src/game/fxkit/fx_swing_impact.h"

#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"


Vec fx_swing_impact(MonsterMask target, const FxSwingImpactParts& parts, const FxSwingImpactLook& look) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(target, &c);
    // Only the height is replaced; x and z stay on the target's centre.
    c.y = look.height;

    fx_ray_burst_arm(parts.rays,
                     {.life = 24,
                      .flags = kFxRaysCompareAlways,
                      .tip = look.ray_tip,
                      .centre = look.ray_centre,
                      .rays = look.rays,
                      .rise = look.ray_rise,
                      .reach = look.ray_reach,
                      .half_width = 0.8f,
                      .spin = {0.0f, 0.034906585f, 0.0f}},  // two degrees a tick
                     parts.random, c);

    FxRing* halos = parts.halos;
    fx_ring_clear_arm(&halos[0], look.halo, c);
    // The flash searches two slots from index 1, which leaves index 0 to the halo and accounts for
    // all three of kFxSwingHalos.
    fx_ring_pool_arm(&halos[1], 2, look.flash, c);

    fx_bouncing_sparks_throw(parts.sparks, kFxSwingSparks, parts.spark_texture,
                             {.count = kFxSwingSparks,
                              .delay_mask = 7,
                              .life = 28,
                              .life_mask = 7,
                              .flags = kFxSpriteBounce | kFxSpriteNoFade,
                              .colour = look.spark_colour,
                              .size = look.spark_size,
                              .growth = -0.03f,
                              .gravity = look.spark_gravity,
                              .rise = 0.3f},
                             c);

    fx_point_light_arm(parts.light, 30, 0, 0, look.light_colour, 3.5f, c);
    return c;
}
