// b111: a radial zoom blur of the screen builds up about the attacker while
// dust is thrown back; a warm impact bursts at the target with a spinning star
// of rays, two flashes, streak bursts, bouncing sparks and drifting motes, the
// camera shakes and a warm light follows; dust rises again in a wide ring.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint32_t kWorkSize = 12524;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 56};
constexpr int32_t kSparkTexture = 1, kMoteTexture = 3;
constexpr FxPointBind kPoints[3] = {{0, 30}, {1, 18}, {2, 24}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 3};
constexpr int32_t kSparks = 100, kDiscs = 3, kStreaks = 4, kMotes = 30, kZooms = 2;
// The record's declared size leaves this much past its pools, before the light.
constexpr uint32_t kUnused = 24;
constexpr int32_t kZoomFill = 1, kZoomGrowUntil = 15, kImpact = 23, kEnd = 78;
constexpr float kImpactHeight = 18.0f;

// The size must come out at exactly kWorkSize. A change to a pool count or a new field has to be
// balanced in kUnused or in the size itself, or the assertion below stops the build.
struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxRing discs[kDiscs];
    FxRayBurst rays;
    FxStreakBurst streaks[kStreaks];
    FxSpinSprite motes[kMotes];
    FxScreenZoom zooms[kZooms];
    FxCameraShake shake;
    FxGroundBurst burst;
    uint8_t unused[kUnused];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->burst, l->head, 15, 1, 36, 3);
    fx_camera_shake_save(&l->shake);
}

void fill_zoom(Layout* l) {
    FxScreenZoom& z = l->zooms[0];
    z.life = z.full_life = 24;
    z.delay = 0;
    z.flags = 0;
    // The layers start at none and are added one by one in tick; clearing them here has to come
    // before that count on tick 1.
    z.layer_count = 0;
    z.blend_mode = kFxBlendAdd;
    z.mask = l->head.owner;
    z.inset = 0.01f;
    z.colour = {128, 128, 128, 32};
}

void impact(Layout* l) {
    l->zooms[0].flags |= kFxZoomBucketZero;
    // Set first so that the centre is defined whatever the lookup does. The height is then fixed
    // at 18, so only x and z come from the target.
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    c.y = kImpactHeight;

    fx_ray_burst_arm(&l->rays,
                     {.life = 28,
                      .flags = kFxRaysCompareAlways,
                      .tip = {0, 0, 192, 0},
                      .centre = {128, 128, 128, 192},
                      .rays = 60,
                      .reach = 3.0f,
                      .half_width = 1.2f,
                      .spin = {0.0f, 0.034906585f, 0.0f}},
                     l->random, c);

    // Disc 0 is armed outright whatever it holds, and the pool for the flash starts one slot
    // further on so that it cannot take this one.
    fx_ring_arm(&l->discs[0], {.life = 28, .band = {16, 48, 128, 0}, .radius = 5.0f, .width = 2.0f, .growth = 0.8f}, c);
    // The short wide flash takes disc 1, or 2 when 1 is busy.
    if (FxRing* d = fx_pool_take(l->discs + 1, kDiscs - 1))
        fx_ring_arm(d, {.life = 9, .delay = 1, .band = {0, 0, 0, 0}, .radius = 45.0f, .width = 0.0f, .growth = 0.0f},
                    c);

    // Four bursts with delays 0 to 3 set out one tick after another from the same point. When no
    // slot is free the burst is dropped, not written over a running one.
    for (uint8_t i = 0; i < kStreaks; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks);
        if (b == nullptr) continue;
        fx_streak_burst_fill(b,
                             {.life = 29,
                              .delay = i,
                              .life_length = 29,
                              .flags = kFxStreakCompareAlways,
                              .texture = l->tex[kSparkTexture],
                              .head_color = {192, 112, 64, 160},
                              .tail_color = {192, 112, 64, 96},
                              .count = 35,
                              .first = fx_rnd_byte(),
                              .cell = 0,
                              .lag = 16,
                              .length = 1.7f,
                              .half_width = 1.2f,
                              .width_growth = 0.0f,
                              .pos = c},
                             l->random);
    }

    // One throw uses the whole pool of 100. Taken off once a tick, 0.03 over 36 ticks makes 1.08,
    // so the size falls from 1.5 to about 0.42 and stays positive.
    fx_bouncing_sparks_throw(l->sparks, kSparks, l->tex[kSparkTexture],
                             {.count = kSparks,
                              .life = 36,
                              .flags = kFxSpriteBounce | kFxSpriteNoFade,
                              .colour = {192, 112, 64, 128},
                              .size = 1.5f,
                              .growth = -0.03f,
                              .gravity = -0.03f,
                              .rise = 0.3f},
                             c);

    for (int32_t i = 0; i < kMotes; ++i) {
        FxSpinSprite* m = fx_pool_take(l->motes, kMotes);
        if (m == nullptr) continue;
        // The masks bound each draw: delay is 0 to 7 and life 28 to 35, so even the longest pair,
        // 7 + 35 = 42 ticks, fits into the 55 between the impact and the end. A draw of 0x5A gives
        // 0x5A >> 4 = 5 and so a delay of 5.
        const uint32_t r1 = fx_rand(), r2 = fx_rand();
        m->delay = static_cast<uint8_t>((r1 >> 4) & 7);
        m->life = m->total = static_cast<uint8_t>(28 + ((r2 >> 4) & 7));
        m->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        m->texture = l->tex[kMoteTexture];
        // Alpha lies between 80 and 80 + 63 = 143, so it fits a byte and no mote starts out
        // invisible.
        m->colour = {128, 128, 128, static_cast<uint8_t>(((fx_rand() >> 4) & 0x3F) + 80)};
        m->blend = 0;
        m->cell = 0;
        m->size = 0.2f;
        m->growth = fx_rnd_spread(50, 0.5f);
        m->position = c;
        m->velocity.x = fx_rnd_spread(240, 0.0f);
        m->velocity.y = fx_rnd_spread(240, 0.0f);
        m->velocity.z = fx_rnd_spread(240, 0.0f);
    }

    fx_camera_shake_arm(&l->shake, 10, 0, 14.0f, 0.6f);
    fx_point_light_arm(&l->light, 20, 3, 0, {255, 192, 112, 255}, 4.0f, c);
}

int32_t tick(Layout* l) {
    // c runs one ahead of the frame, so tick 23 is frame 22. The steps below compare it with ==,
    // which needs the frame to advance by exactly one each time: a skipped 23 would lose the
    // impact and a skipped 78 the ending.
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    // Filling and arming come before the updates below, so whatever is started gets its first
    // update in the same tick.
    if (c == kZoomFill) fill_zoom(l);
    if (c == kImpact) impact(l);
    // One layer is added on each odd tick from 1 to 15, eight in all.
    if ((c & 1) && c <= kZoomGrowUntil) ++l->zooms[0].layer_count;
    fx_ground_burst_tick(&l->burst, c, FxEaseAngle::degrees_of_life);
    fx_camera_shake_update(&l->shake);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_screen_zooms_tick(l->zooms, kZooms);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(&l->rays, 1);
    fx_streak_burst_tick(l->streaks, kStreaks);
    fx_spin_sprites_tick(l->motes, kMotes, FxEaseAngle::degrees_of_life);
    return c == kImpact ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b111_work_size = kWorkSize;

void b111_prolog() {}

void b111_epilog() { fx_timeline_light_epilog(); }

int32_t b111_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
