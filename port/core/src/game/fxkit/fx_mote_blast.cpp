/*
 * Fills and steps the effect pools that a mote blast uses. One function starts the timeline and
 * the dust, one ticks the pools in a fixed order, and the rest arm the light, trail, rays and
 * flares from a single look record. The flares draw their place and spin at random through the
 * scatter and spread helpers.
 */
#include "port/core/src/game/fxkit/fx_mote_blast.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

void fx_mote_blast_start(void* work, const FxTimelineDesc& desc, FxGroundBurst* dust) {
    // The timeline must come first, since the dust is started from the timeline head at the front
    // of `work`.
    fx_timeline_start(work, desc);
    fx_ground_burst_start(dust, *static_cast<const FxTimelineHead*>(work), 15, 1, 33, 0);
}

void fx_mote_blast_tick(const FxMoteBlastPools& p, int32_t frame) {
    fx_point_light_update(p.light);
    fx_ground_burst_tick(p.dust, frame + 1, FxEaseAngle::pi_age_over_life);
    fx_trail_tick(p.trail, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(p.rings, p.ring_count);
    fx_ray_burst_tick(p.rays, 1);
    fx_mote_pool_tick(p.motes, p.mote_count);
}

Vec fx_mote_blast_aim(MonsterMask target, const FxMoteBlastLook& look) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(target, &p);
    p.y = look.height;
    return p;
}

// A range of 300 draws 0 to 299, takes off 150 and divides by 100, which gives -1.5 to 1.49.
float fx_mote_blast_spread(int32_t range) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f; }

namespace {

// With 12 steps the draw of 0 to 11 becomes -1200 to 1000 in jumps of 200, so the result is one of
// -12, -10 and so on up to 10.
float even_step(int32_t steps) { return static_cast<float>(fx_rnd(steps) * 200 - steps * 100) / 100.0f; }

}  // namespace

Vec fx_mote_blast_scatter(const Vec& p, int32_t steps) {
    Vec out = p;
    out.x += even_step(steps);
    out.y += even_step(steps);
    out.z += even_step(steps);
    return out;
}

void fx_mote_blast_light(FxPointLight* light, MonsterMask owner, const FxMoteBlastLook& look) {
    fx_point_light_arm(light, 78, 0, kFxLightFollow, look.light_colour, 3.5f, {0.0f, 0.0f, 0.0f});
    // Written after the arm call, so nothing it stores in the record can replace the point and the
    // mask.
    light->point = 1;
    light->mask = owner;
}

void fx_mote_blast_trail(FxTrail* trail, FxTrailPoint* points, uint32_t texture, MonsterMask owner,
                         const FxMoteBlastLook& look) {
    fx_trail_arm(trail, points, kFxMoteBlastTrailPoints, texture, owner,
                 {.life = look.trail_life,
                  .flags = 0,
                  .colour_a = look.trail_colour_a,
                  .colour_b = look.trail_colour_b});
}

void fx_mote_blast_rays(FxRayBurst* rays, const uint8_t* random, const Vec& p, const FxMoteBlastLook& look) {
    fx_ray_burst_arm(rays,
                     {.life = look.ray_life,
                      .flags = look.ray_flags,
                      .tip = {128, 128, 0, 0},
                      .centre = {128, 128, 128, 32},
                      .rays = 120,
                      .reach = 2.5f,
                      .half_width = 1.0f,
                      .spin = {0.0f, 0.01745329f, 0.0f}},  // a degree a tick
                     random, p);
}

void fx_mote_blast_flares(FxFlare* pool, int32_t count, const Vec& p, const FxMoteBlastLook& look) {
    for (uint8_t flags : look.flare_flags) {
        FxFlare* f = fx_pool_take(pool, count);
        if (f == nullptr) continue;
        // Records are reused, so the clear removes what an earlier flare left in the fields not
        // set below.
        std::memset(f, 0, sizeof(*f));
        f->life = f->total = 24;
        f->flags = flags;
        f->radius = 4.5f;
        f->growth = 1.0f;
        f->spin = fx_mote_blast_spread(300);
        f->position = fx_mote_blast_scatter(p, 12);
    }
}
