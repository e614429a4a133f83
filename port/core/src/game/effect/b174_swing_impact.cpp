// b174: a green ribbon trails the attacker's swing between two joints while
// dust rises twice round its feet; at the blow a star of rays turns at the
// target inside a growing halo and a white flash, orange sparks bounce away
// and a green light comes up, to end black in its slot.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

constexpr uint32_t kWorkSize = 11464;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 0, 38, 7};
constexpr int32_t kTexTrail = 0, kTexSpark = 2;
constexpr FxPointBind kPoints[2] = {{0, 21}, {1, 22}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSparks = 100;
constexpr int32_t kTrailPoints = 20;
constexpr int32_t kHalos = 3;

constexpr int32_t kTrailFrame = 19;
constexpr int32_t kImpactFrame = 32;
constexpr int32_t kEndFrame = 79;
constexpr int32_t kFirstDust = 15, kSecondDust = 33;  // compared with the counter after its raise
constexpr float kImpactHeight = 15.0f;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trail;
    FxRing halos[kHalos];
    FxRayBurst burst;
    FxGroundBurst dust;
};
struct Layout {
    Work w;
    uint8_t spare[kWorkSize - sizeof(Work) - sizeof(FxPointLight) - kFxRandomBytes];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->w.dust, l->w.head, kFirstDust, 1, kSecondDust, 0);
}

void arm_trail(Layout* l) {
    FxTrail& t = l->w.trail;
    std::memset(&t, 0, sizeof t);
    t.life = t.life_total = 24;
    t.flags = kFxTrailTwice;
    t.texture = l->w.tex[kTexTrail];
    fx_trail_link(&t, l->w.trail_points, kTrailPoints);
    t.history = 8;
    t.point_1 = 1, t.point_2 = 0;
    t.mask = l->w.head.owner;
    t.width = 1.0f;
    t.colour_a = {0x50, 0x80, 0x50, 0x80};
    t.colour_b = {0x00, 0x80, 0x00, 0x80};
}

void arm_halo(FxRing* r, uint8_t life, uint8_t delay, uint8_t flags, FxRgba band, float radius, float width,
              float growth, const Vec& p) {
    std::memset(r, 0, sizeof(*r));
    r->life = r->life0 = life;
    r->delay = delay;
    r->flags = flags;
    r->band = band;
    r->centre = {0xC0, 0xC0, 0xC0, 0xC0};
    r->segments = 9;
    r->radius = radius;
    r->width = width;
    r->growth = growth;
    r->position = p;
}

void impact(Layout* l) {
    Work& w = l->w;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, &p);
    p.y = kImpactHeight;

    FxRayBurst& b = w.burst;
    std::memset(&b, 0, sizeof b);
    b.life = b.life0 = 24;
    b.flags = kFxRaysCompareAlways;
    b.tip = {0x80, 0x40, 0x00, 0x00};
    b.centre = {0x80, 0x80, 0x80, 0xC0};
    b.rays = 40;
    b.first_byte = fx_rnd_byte();
    fx_ray_burst_link(&b, l->random);
    b.reach = 2.5f;
    b.half_width = 0.8f;
    b.position = p;
    b.spin = {0.0f, 0.034906585f, 0.0f};

    arm_halo(&w.halos[0], 28, 0, kFxRingTintedRim | kFxRingOnTop, {0x00, 0x80, 0x00, 0x30}, 1.0f, 2.0f, 1.0f, p);
    FxRing* flash = w.halos[1].life == 0 ? &w.halos[1] : (w.halos[2].life == 0 ? &w.halos[2] : nullptr);
    if (flash != nullptr) arm_halo(flash, 9, 1, kFxRingOnTop, {0, 0, 0, 0}, 45.0f, 0.0f, 0.0f, p);

    for (int32_t i = 0; i < kSparks; ++i) {
        FxSprite* s = fx_pool_take(w.sparks, kSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        s->life = s->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) + 28);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = w.tex[kTexSpark];
        s->colour = {0xC0, 0x70, 0x40, 0x80};
        s->blend = 1;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = -0.04f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }

    fx_point_light_arm(&l->light, 30, 0, 0, {0x60, 0xFF, 0x60, 0xFF}, 3.5f, p);
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(l);
    if (frame == kImpactFrame) impact(l);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w.dust, frame + 1);
    fx_sprite_pool_tick(w.sparks, kSparks);
    fx_trail_tick(&w.trail, 1);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_ray_burst_tick(&w.burst, 1);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b174_work_size = kWorkSize;

void b174_prolog() {}

// The black light that ends the ramp stays in slot 3 until another user replaces it.
void b174_epilog() {}

int32_t b174_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
