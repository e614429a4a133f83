// b077: dust twice at the attacker's feet and two blows; before each, rows of
// red streak sprays are laid along the path of one of its limbs, and at each a
// flash, a halo, a turning star of blue rays, bouncing red sparks and an orange
// light open at the target.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_path_spawner.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr uint32_t kWorkSize = 15716;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr FxPointBind kPoints[2] = {{0, 53}, {1, 43}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kHalos = 4;
constexpr int32_t kRays = 2;
constexpr int32_t kSparks = 150;
constexpr int32_t kNodes = 20;
constexpr int32_t kSprays = 30;

constexpr int32_t kFirstDust = 14, kSecondDust = 32;
constexpr int32_t kFirstPath = 29, kSecondPath = 55;
constexpr int32_t kFirstBlow = 30, kSecondBlow = 57;
constexpr int32_t kEndFrame = 103;
constexpr int32_t kBlowSparks = 75;
constexpr float kImpactHeight = 13.0f;
constexpr uint8_t kBlendAdd = 1;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kHalos];
    FxRayBurst rays[kRays];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxStreakSpray sprays[kSprays];
    FxPathSpawner spawner;
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kFirstDust, 1, kSecondDust, 0);
}

void arm_path(Work* w, uint8_t point) {
    FxPathSpawner& s = w->spawner;
    std::memset(&s, 0, sizeof s);
    s.life = s.life_total = 6;
    FxStreakSpray& t = s.pattern;
    t.life = t.life_length = 28;
    t.flags = kFxSprayCompareAlways;
    t.texture = w->tex[2];
    fx_streak_spray_link(&t, w->random);
    t.head_color = {128, 32, 48, 128};
    t.tail_color = {128, 32, 48, 16};
    t.count = 20;
    t.cell = 11;
    t.lag = 7;
    t.length = 0.55f;
    t.rise = 6.0f;
    t.half_width = 1.8f;
    t.width_growth = -0.02f;
    fx_path_spawner_link(&s, w->sprays, kSprays, w->nodes, kNodes);
    s.history_length = 4;
    s.point = point;
    s.copies = 5;
    s.mask = w->head.owner;
}

void impact(Work* w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    c.y = kImpactHeight;

    FxRing* flash = fx_pool_take(w->halos, kHalos);
    if (flash != nullptr)
        fx_ring_arm(flash,
                    {.life = 7, .delay = 1, .band = {0, 0, 0, 0}, .radius = 40.0f, .width = 0.0f, .growth = 0.0f}, c);
    FxRing* halo = fx_pool_take(w->halos, kHalos);
    if (halo != nullptr)
        fx_ring_arm(
            halo, {.life = 26, .flags = 0, .band = {64, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.0f}, c);

    // A refilled burst keeps the turn its last one ended with.
    FxRayBurst* b = fx_pool_take(w->rays, kRays);
    if (b != nullptr) {
        b->life = b->life0 = 24;
        b->delay = 0;
        b->flags = kFxRaysCompareAlways;
        b->tip = {0, 32, 192, 0};
        b->centre = {128, 128, 128, 192};
        b->rays = 80;
        b->first_byte = fx_rnd_byte();
        fx_ray_burst_link(b, w->random);
        b->rise = 1.0f;
        b->reach = 3.0f;
        b->half_width = 0.8f;
        b->position = c;
        b->spin.y = 0.024434609f;
    }

    for (int32_t i = 0; i < kBlowSparks; ++i) {
        FxSprite* s = fx_pool_take(w->sparks, kSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 0x0F);
        s->life = s->life0 = 32;
        s->flags = kFxSpriteBounce;
        s->texture = w->tex[1];
        s->colour = {192, 32, 64, 128};
        s->blend = kBlendAdd;
        s->size = 1.8f;
        s->growth = -0.02f;
        s->gravity = -0.06f;
        s->position = c;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.45f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }

    fx_point_light_arm(&w->light, 18, 3, 0, {255, 96, 32, 255}, 4.0f, c);
}

int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kFirstPath) arm_path(w, 0);
    if (frame == kSecondPath) arm_path(w, 1);
    if (frame == kFirstBlow || frame == kSecondBlow) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame);
    fx_sprite_pool_tick(w->sparks, kSparks);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(w->rays, kRays);
    fx_streak_spray_tick(w->sprays, kSprays);
    fx_path_spawner_tick(&w->spawner);
    return frame == kFirstBlow || frame == kSecondBlow ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b077_work_size = kWorkSize;

void b077_prolog() {}

void b077_epilog() { fx_timeline_light_epilog(); }

int32_t b077_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
