// b076: dust twice at the attacker's feet and two blows; at each a row of red
// streak sprays bursts from the target, thrown back towards the attacker at a
// slant of its own, under a flash, a halo, a turning star of orange rays,
// bouncing red sparks and an orange light.
#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

constexpr uint32_t kWorkSize = 14716;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr FxPointBind kPoints[4] = {{0, 15}, {1, 19}, {2, 25}, {3, 30}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kHalos = 4;
constexpr int32_t kRays = 2;
constexpr int32_t kSparks = 150;
constexpr int32_t kNodes = 20;
constexpr int32_t kSprays = 16;

constexpr int32_t kFirstDust = 13, kSecondDust = 28;
constexpr int32_t kFirstBlow = 24, kSecondBlow = 37;
constexpr int32_t kEndFrame = 90;
constexpr int32_t kBlowSprays = 8;
constexpr int32_t kBlowSparks = 75;
constexpr float kImpactHeight = 13.0f;
constexpr uint8_t kBlendAdd = 1;

// How each blow throws its sprays off the line from the target to the attacker.
struct Slant {
    float pitch, yaw;
};
constexpr Slant kFirstSlant = {-0.6108653f, 1.0471976f};
constexpr Slant kSecondSlant = {0.3490659f, -1.0471976f};

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kHalos];
    FxRayBurst rays[kRays];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxStreakSpray sprays[kSprays];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kFirstDust, 1, kSecondDust, 0);
}

float aim_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// The angles that turn a spray's up axis from the target towards the attacker.
Vec towards_attacker(const Work* w) {
    Vec o = {0.0f, 0.0f, 0.0f}, t = {0.0f, 0.0f, 0.0f};
    fx_mask_position(w->head.owner, &o);
    fx_mask_position(w->head.target, &t);
    const Vec d = {o.x - t.x, o.y - t.y, o.z - t.z};
    const float level = d.x * d.x + d.z * d.z;
    const float h = level > 0.0f ? fx_sqrtf(level) : 0.0f;
    return {aim_atan2(h, d.y), aim_atan2(d.x, d.z), 0.0f};
}

void blow(Work* w, const Slant& slant) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    c.y = kImpactHeight;

    for (int32_t i = 0; i < kBlowSprays; ++i) {
        FxStreakSpray* s = fx_pool_take(w->sprays, kSprays);
        if (s == nullptr) continue;
        s->life = s->life_length = 22;
        s->delay = static_cast<uint8_t>(2 * i);
        s->flags = kFxSprayCompareAlways;
        s->texture = w->tex[2];
        s->cell = 11;
        s->count = 35;
        s->first = fx_rnd_byte();
        fx_streak_spray_link(s, w->random);
        s->length = 0.9f;
        s->rise = 3.5f;
        s->half_width = 1.3f;
        s->width_growth = 0.0f;
        s->lag = 7;
        s->head_color = {128, 48, 48, 128};
        s->tail_color = {128, 48, 48, 64};
        s->pos = c;
        const Vec aim = towards_attacker(w);
        s->rot = {aim.x + slant.pitch, aim.y + slant.yaw, 0.0f};
    }

    FxRing* flash = fx_pool_take(w->halos, kHalos);
    if (flash != nullptr)
        fx_ring_arm(flash,
                    {.life = 7, .delay = 3, .band = {0, 0, 0, 0}, .radius = 40.0f, .width = 0.0f, .growth = 0.0f}, c);
    FxRing* halo = fx_pool_take(w->halos, kHalos);
    if (halo != nullptr)
        fx_ring_arm(
            halo, {.life = 26, .flags = 0, .band = {64, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.0f}, c);

    FxRayBurst* b = fx_pool_take(w->rays, kRays);
    if (b != nullptr) {
        b->life = b->life0 = 24;
        b->delay = 0;
        b->flags = kFxRaysCompareAlways;
        b->tip = {192, 96, 0, 0};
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
    if (frame == kFirstBlow) blow(w, kFirstSlant);
    if (frame == kSecondBlow) blow(w, kSecondSlant);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame);
    fx_sprite_pool_tick(w->sparks, kSparks);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(w->rays, kRays);
    fx_streak_spray_tick(w->sprays, kSprays);
    return frame == kFirstBlow || frame == kSecondBlow ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b076_work_size = kWorkSize;

void b076_prolog() {}

void b076_epilog() { fx_timeline_light_epilog(); }

int32_t b076_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
