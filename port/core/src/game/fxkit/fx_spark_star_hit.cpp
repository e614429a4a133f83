/*
 * Arms all parts of one hit at the point c and leaves moving and drawing them to the pools' own
 * code. Flash and halo come from the same ring pool, while rays, sparks and light each have their
 * own. Only the flash's delay and the rays' tip colour come from the look; the rest is fixed here.
 */
#include "port/core/src/game/fxkit/fx_spark_star_hit.h"

#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"

namespace {

// Half of the 150 records in kFxSparkStarSparks.
constexpr int32_t kBlowSparks = 75;

}  // namespace

void fx_spark_star_hit(const FxSparkStarParts& parts, const FxSparkStarLook& look, const Vec& c) {
    // A full pool gives null and that ring is left out, while the rest of the hit still plays. The
    // flash asks first, so with a single free record it is the halo that goes missing.
    if (FxRing* flash = fx_pool_take(parts.halos, kFxSparkStarHalos))
        fx_ring_arm(flash, {.life = 7, .delay = look.flash_delay, .band = {0, 0, 0, 0}, .radius = 40.0f, .width = 0.0f,
                            .growth = 0.0f},
                    c);
    if (FxRing* halo = fx_pool_take(parts.halos, kFxSparkStarHalos))
        fx_ring_arm(
            halo, {.life = 26, .flags = 0, .band = {64, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.0f}, c);

    fx_ray_burst_pool_arm(parts.rays, kFxSparkStarRays,
                          {.life = 24,
                           .flags = kFxRaysCompareAlways,
                           .tip = look.ray_tip,
                           .centre = {128, 128, 128, 192},
                           .rays = 80,
                           .rise = 1.0f,
                           .reach = 3.0f,
                           .half_width = 0.8f,
                           .spin = {0.0f, 0.024434609f, 0.0f},
                           .keep_turn = true},
                          parts.random, c);

    fx_bouncing_sparks_throw(parts.sparks, kFxSparkStarSparks, parts.spark_texture,
                             {.count = kBlowSparks,
                              .life = 32,
                              .colour = {192, 32, 64, 128},
                              .size = 1.8f,
                              .growth = -0.02f,
                              .gravity = -0.06f,
                              .rise = 0.45f},
                             c);

    fx_point_light_arm(parts.light, 18, 3, 0, {255, 96, 32, 255}, 4.0f, c);
}
