// b064: dust twice at the attacker's feet; at the blow a flash, four warm
// streak bursts, grey smoke puffs that swell and drift, sparks flung up that
// fall and bounce, and a short warm light at the target.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr uint32_t kWorkSize = 14088;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {43, 7, 45, 1, 38};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, nullptr, 0};
constexpr int32_t kHalos = 2;
constexpr uint32_t kSpare = 528;
constexpr int32_t kPuffs = 30;
constexpr int32_t kSparks = 120;
constexpr int32_t kStreaks = 8;

constexpr int32_t kFirstDust = 15, kSecondDust = 34;
constexpr int32_t kImpactFrame = 33;
constexpr int32_t kEndFrame = 90;
constexpr int32_t kImpactStreaks = 4;
constexpr float kImpactHeight = 15.0f;
constexpr uint8_t kBlendAlpha = 0;
constexpr uint32_t kTurnBits = 0x30;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kHalos];
    uint8_t spare[kSpare];
    FxSpinSprite puffs[kPuffs];
    FxSprite sparks[kSparks];
    FxStreakBurst streaks[kStreaks];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kFirstDust, 1, kSecondDust, 0);
}

void impact(Work* w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    c.y = kImpactHeight;

    FxRing* flash = fx_pool_take(w->halos, kHalos);
    if (flash != nullptr) {
        flash->life = flash->life0 = 9;
        flash->delay = 2;
        flash->flags = kFxRingOnTop;
        flash->band = {0x40, 0x40, 0x00, 0x40};
        flash->centre = {0xC0, 0xC0, 0xC0, 0xC0};
        flash->segments = 9;
        flash->radius = 28.0f;
        flash->width = 0.0f;
        flash->growth = 0.0f;
        flash->position = c;
    }

    for (int32_t k = 0; k < kImpactStreaks; ++k) {
        FxStreakBurst* s = fx_pool_take(w->streaks, kStreaks);
        if (s == nullptr) continue;
        const uint8_t life = static_cast<uint8_t>((fx_rnd_byte() & 7) + 18);
        const uint8_t first = fx_rnd_byte();
        const uint8_t red = static_cast<uint8_t>(0x80 + (fx_rnd_byte() & 63));
        const uint8_t green = static_cast<uint8_t>(0x40 + (fx_rnd_byte() & 63));
        fx_streak_burst_fill(s,
                             {.life = life,
                              .delay = 0,
                              .life_length = life,
                              .flags = kFxStreakCompareAlways,
                              .texture = w->tex[1],
                              .head_color = {red, green, 0x30, 0x80},
                              .tail_color = {0xA0, 0x60, 0x30, 0x60},
                              .count = 25,
                              .first = first,
                              .cell = 0,
                              .lag = 9,
                              .length = 2.0f,
                              .half_width = 0.5f,
                              .width_growth = 0.0f,
                              .pos = c},
                             w->random);
    }

    for (int32_t i = 0; i < kPuffs; ++i) {
        FxSpinSprite* p = fx_pool_take(w->puffs, kPuffs);
        if (p == nullptr) continue;
        const uint8_t wait = fx_rnd_byte() & 7;
        p->life = p->total = static_cast<uint8_t>((fx_rnd_byte() & 7) + 28);
        p->delay = wait;
        p->flags = static_cast<uint8_t>(SBL_Rand() & kTurnBits);
        p->texture = w->tex[3];
        p->blend = kBlendAlpha;
        p->cell = 0;
        p->colour.r = static_cast<uint8_t>((fx_rnd_byte() & 15) | 0x80);
        p->colour.g = static_cast<uint8_t>((fx_rnd_byte() & 15) | 0x80);
        p->colour.b = static_cast<uint8_t>((fx_rnd_byte() & 15) | 0x80);
        p->colour.a = 0x50;
        p->size = 0.3f;
        p->growth = 0.4f;
        p->position = c;
        p->velocity.x = fx_rnd_spread(180, 0.0f);
        p->velocity.y = fx_rnd_spread(180, 0.0f);
        p->velocity.z = fx_rnd_spread(180, 0.0f);
    }

    fx_bouncing_sparks_throw(w->sparks, kSparks, w->tex[4],
                             {.count = kSparks,
                              .life = 28,
                              .life_mask = 15,
                              .flags = kFxSpriteBounce | kFxSpriteNoFade,
                              .colour = {0xC0, 0x60, 0x40, 0x80},
                              .size = 1.8f,
                              .growth = -0.03f,
                              .gravity = -0.05f,
                              .rise = 0.3f},
                             c);

    fx_point_light_arm(&w->light, 16, 0, 0, {0xFF, 0xC0, 0x40, 0xFF}, 3.5f, c);
}

int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame);
    fx_sprite_pool_tick(w->sparks, kSparks);
    fx_spin_sprites_tick(w->puffs, kPuffs, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_streak_burst_tick(w->streaks, kStreaks);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b064_work_size = kWorkSize;

void b064_prolog() {}

void b064_epilog() { fx_timeline_light_epilog(); }

int32_t b064_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
