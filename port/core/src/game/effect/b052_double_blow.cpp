// b052: a double blow at the target. Dust rises twice round the attacker; on
// each blow a shower of coloured spinning sprites, four sprays of streaks and
// bouncing sparks burst from the target under a warm light.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr uint32_t kWorkSize = 13680;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {43, 7, 45, 1, 38};
constexpr FxPointBind kPoints[2] = {{0, 34}, {1, 33}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kRingPair = 2;
constexpr uint32_t kUnused = 528;
constexpr int32_t kSpinSprites = 40;
constexpr int32_t kSparks = 100;
constexpr int32_t kStreakBursts = 10;
constexpr int32_t kShower = 20, kSprays = 4, kBlowSparks = 50;

constexpr int32_t kFirstBlow = 31, kSecondBlow = 45;
constexpr int32_t kEndFrame = 97;
constexpr int32_t kFirstDust = 16, kSecondDust = 33;  // compared with the counter after its raise
constexpr float kBlowHeight = 15.0f;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing rings[kRingPair];  // never armed: ticked empty
    uint8_t unused[kUnused];
    FxSpinSprite spin_sprites[kSpinSprites];
    FxSprite sparks[kSparks];
    FxStreakBurst streaks[kStreakBursts];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->ground, l->head, kFirstDust, 1, kSecondDust, 0);
}

uint8_t shade(uint32_t r) { return static_cast<uint8_t>(((r >> 4) & 63) | 64); }

void blow(Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &p);
    p.y = kBlowHeight;

    for (int32_t i = 0; i < kShower; ++i) {
        FxSpinSprite* s = fx_pool_take(l->spin_sprites, kSpinSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>((SBL_Rand() >> 4) & 7);
        s->life = s->total = static_cast<uint8_t>((((SBL_Rand() & 0xFF) >> 4) & 7) + 26);
        s->flags = static_cast<uint8_t>(SBL_Rand() & 0x30);
        s->texture = l->tex[3];
        const uint8_t r = shade(SBL_Rand());
        const uint8_t g = shade(SBL_Rand());
        s->colour = {r, g, shade(SBL_Rand()), 64};
        s->blend = 1;
        s->size = 0.8f;
        s->growth = 0.4f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(180, 0.0f);
        s->velocity.y = fx_rnd_spread(180, 0.0f);
        s->velocity.z = fx_rnd_spread(180, 0.0f);
    }

    for (int32_t i = 0; i < kSprays; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreakBursts);
        if (b == nullptr) continue;
        std::memset(b, 0, sizeof(*b));
        b->life = b->life_total = 24;
        b->delay = static_cast<uint8_t>(i);
        b->flags = kFxStreakCompareAlways;
        b->texture = l->tex[4];
        fx_streak_burst_link(b, l->random);
        b->colour_head = {192, 128, 64, 128};
        b->colour_tail = {192, 48, 48, 128};
        b->ray_count = 50;
        b->random_first = fx_rnd_byte();
        b->length_cap = 16;
        b->spread = 2.0f;
        b->half_width = 0.8f;
        b->position = p;
    }

    for (int32_t i = 0; i < kBlowSparks; ++i) {
        FxSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = 36;
        s->delay = static_cast<uint8_t>((SBL_Rand() & 0xFF) >> 4);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = l->tex[4];
        s->colour = {192, 96, 64, 128};
        s->blend = 1;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = -0.04f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }

    fx_point_light_arm(&l->light, 30, 0, 0, {255, 128, 96, 255}, 3.0f, p);
}

int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    const bool blows = frame == kFirstBlow || frame == kSecondBlow;
    if (blows) blow(l);
    fx_point_light_update(&l->light);
    fx_ground_burst_tick(&l->ground, frame + 1);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_spin_sprites_tick(l->spin_sprites, kSpinSprites);
    fx_ring_pool_tick(l->rings, kRingPair);
    fx_streak_burst_tick(l->streaks, kStreakBursts);
    return blows ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b052_work_size = kWorkSize;

void b052_prolog() {}

void b052_epilog() { fx_timeline_light_epilog(); }

int32_t b052_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
