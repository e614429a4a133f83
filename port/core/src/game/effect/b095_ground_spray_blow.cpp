// b095: dust rises at the attacker's feet away from the target and then towards
// it; at the second, sixteen deep red streak sprays shoot up one a tick from
// the ground under the target while crimson sparks jump from it, under a white
// flash, a growing glow, a spinning star of rays and a pink light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// Plays a fixed timeline over one Layout record, which fx_timeline_main has start prepare and tick
// advance. The count in tick runs one ahead of the timeline's frame. At kBlow it calls blow to
// fill the pools, then moves light, dust, discs, rays, sprays and sparks on, so new pieces are
// already advanced on the tick that made them. The blow tick alone answers with a hit, and kEnd
// finishes the effect.
constexpr uint32_t kWorkSize = 10368;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr int32_t kSparkTexture = 1, kSprayTexture = 2;  // the words of 38 and 45
constexpr FxPointBind kPoints[4] = {{0, 46}, {1, 49}, {2, 65}, {3, 68}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kDiscs = 2, kRays = 2, kSprays = 16, kSparks = 75;
constexpr FxRayBurstArm kRayStar = {.life = 24,
                                    .tip = {0, 0, 192, 0},
                                    .centre = {128, 128, 128, 192},
                                    .rays = 80,
                                    .rise = 0.7f,
                                    .reach = 3.5f,
                                    .half_width = 0.7f,
                                    .spin = {0.0f, 0.031415924f, 0.0f}};
constexpr FxRingArm kFlash = {.life = 7, .band = {0, 0, 0, 0}, .radius = 40.0f, .width = 0.0f, .growth = 0.0f};
constexpr FxRingArm kHalo = {
    .life = 26, .flags = 0, .band = {64, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f};
constexpr int32_t kFirstDust = 14, kBlow = 30, kEnd = 90;
constexpr float kBlowHeight = 10.0f;

// The pools live inside the record, and its size is the work size given out below. Changing a pool
// count or adding a field therefore needs a new kWorkSize too, or the assertion stops the build.
struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing discs[kDiscs];
    FxRayBurst rays[kRays];
    FxRisingSpray sprays[kSprays];
    FxSprite sparks[kSparks];
    FxGroundBurst burst;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// The timeline start has to come first: it clears the record, which sprays also relies on, so a
// burst set up before it would be lost.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->burst, l->head, kFirstDust, 1, kBlow, 0);
}

// The sixteen sprays differ in their delay, 0 to 15, and in their random first byte. Delay and
// life of the last add up to 15 + 24 = 39 ticks, which fits into the 60 between kBlow and kEnd.
void sprays(Layout* l, const Vec& ground) {
    for (uint8_t d = 0; d < kSprays; ++d) {
        FxRisingSpray* s = fx_pool_take(l->sprays, kSprays);
        // Without a free slot only this spray is dropped; the loop goes on with the next delay.
        if (s == nullptr) continue;
        s->life = s->full_life = 24;
        s->delay = d;
        s->flags = kFxRisingSprayCompareAlways;
        s->texture = l->tex[kSprayTexture];
        fx_rising_spray_link(s, l->random);
        s->head_color = {128, 48, 48, 128};
        s->tail_color = {128, 48, 48, 64};
        s->count = 35;
        s->first_byte = fx_rnd_byte();
        s->atlas_cell = 11;
        s->tail_frames = 10;
        s->reach = 1.0f;
        s->v_scale = 2.5f;
        s->half_width = 1.6f;
        s->width_step = -0.02f;
        // The turn is left as the start cleared it: every spray stands upright.
        s->pos = ground;
    }
}

// One slot is meant for the flash and one for the halo; a disc that gets no slot is left out.
void discs(Layout* l, const Vec& c) {
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) fx_ring_arm(d, kFlash, c);
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) fx_ring_arm(d, kHalo, c);
}

void blow(Layout* l) {
    // Zeroed so that x and z are defined even if no centre is written.
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    // The mask's own height is dropped. Discs, rays and light sit at 10, while sprays and sparks
    // start at height 0 below the same x and z.
    c.y = kBlowHeight;
    const Vec ground = {c.x, 0.0f, c.z};
    sprays(l, ground);
    discs(l, c);
    fx_ray_burst_pool_arm(l->rays, kRays, kRayStar, l->random, c);
    fx_bouncing_sparks_throw(l->sparks, kSparks, l->tex[kSparkTexture],
                             {.count = kSparks,
                              .delay_mask = 31,
                              .life = 32,
                              .colour = {192, 32, 64, 128},
                              .size = 1.8f,
                              .growth = -0.02f,
                              .gravity = -0.06f,
                              .rise = 1.5f},
                             ground);
    fx_point_light_arm(&l->light, 24, 3, 0, {255, 128, 144, 255}, 4.0f, c);
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    // Tested before anything moves, so 89 is the last count at which the pieces are updated.
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kBlow) blow(l);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&l->burst, c, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(l->rays, kRays);
    fx_rising_sprays_tick(l->sprays, kSprays);
    fx_sprite_pool_tick(l->sparks, kSparks);
    return c == kBlow ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b095_work_size = kWorkSize;

void b095_prolog() {}

void b095_epilog() { fx_timeline_light_epilog(); }

int32_t b095_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
