// b145: a ribbon trails between two of the attacker's joints while the ground
// at its feet throws up puffs every other tick (droplets and ripples on the
// shore); three blows strike high at the target, across the attack line to one
// side, on it and to the other, each with sparks, a flash, an X of thin streaks
// and an orange light.
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ground_ripple.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

// Runs a fixed timeline over one work record made of fixed-size pools. tick arms things as their
// count comes up, the ribbon at 16, the ground at the feet from 17 to 119 and the blows at 61, 65
// and 69, and then advances the pools on that same tick, so a newly armed record gets its first
// update at once. Sparks, puffs, discs and streak sets are taken with fx_pool_take and skipped
// when it gives none, so a full pool thins the picture instead of stopping it. The run finishes
// when the count reaches 150.
constexpr uint32_t kWorkSize = 12644;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 52};
// Indexes into kTextures, used the same way on Layout::tex, not texture numbers: reordering the
// list means changing these too. kStreakTexture, for instance, is 2 and picks 45.
constexpr int32_t kRibbonTexture = 0, kSparkTexture = 1, kStreakTexture = 2, kRippleTexture = 3;
constexpr FxPointBind kPoints[2] = {{0, 36}, {1, 37}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2, true};
// The three blows set three of these sizes: 150 sparks at 50 a blow, 3 discs at one and 6 streak
// sets at two. More blows, or more sparks in each, need larger pools here, or later blows come up
// short while earlier records are still in use.
constexpr int32_t kSparks = 150, kNodes = 20, kDiscs = 3, kPuffs = 60, kRipples = 12, kSets = 6;
constexpr FxGroundRippleArm kRipple = {.life = 24, .radius_a = 2.0f, .growth_a = 0.6f, .growth_b = 0.2f};
// The record's declared size leaves this much past its pools, before the light.
constexpr uint32_t kUnused = 72;
constexpr int32_t kRibbonTick = 16, kFeetFrom = 17, kFeetUntil = 119, kEnd = 150;
constexpr uint32_t kShore = 2;
constexpr float kBlowHeight = 14.0f;
constexpr float kEighthTurn = 0.7853982f;
constexpr FxCrossColumnsArm kBlades = {.life = 28,
                                       .count = 30,
                                       .cell = 10,
                                       .rise = 2.5f,
                                       .spread = 2.0f,
                                       .half_width = 0.2f,
                                       .colour = {128, 64, 96, 128}};

struct Layout {
    FxTimelineHead head;
    uint32_t arena;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxTrail ribbon;
    FxRing discs[kDiscs];
    FxRayBurst ray;  // never filled
    FxGroundPuff puffs[kPuffs];
    FxGroundRing ripples[kRipples];
    FxCrossColumns sets[kSets];
    uint8_t unused[kUnused];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// The pools sit inline, so changing a count or a field shifts this total and must be balanced in
// kWorkSize, which is also the size exported and passed on through kDesc.
static_assert(sizeof(Layout) == kWorkSize);

void arm_ribbon(Layout* l) {
    FxTrail& t = l->ribbon;
    t.life = t.life_total = 122;
    t.delay = 0;
    t.flags = kFxTrailTwice;
    t.texture = l->tex[kRibbonTexture];
    fx_trail_link(&t, l->nodes, kNodes);
    t.history = 8;
    t.mode = 0;
    // These match the first numbers in kPoints, 1 for joint 37 and 0 for joint 36; they are not
    // joint numbers themselves.
    t.point_1 = 1;
    t.point_2 = 0;
    t.mask = l->head.owner;
    t.width = 1.0f;
    t.colour_a = {80, 80, 128, 96};
    t.colour_b = {96, 0, 64, 64};
}

// Arms one blow beside the target. The direction comes from the two positions with height dropped;
// turning (side, 0, 0) by it gives an offset across the attack line, which is added to the
// target's centre. With the attacker straight along z from the target, a side of 7 moves the point
// along x. Only x and z are used, so the blow stays at height 14 whatever the target's own height.
void blow(Layout* l, float side) {
    Vec t = {0.0f, 0.0f, 0.0f}, o = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.target, &t);
    fx_mask_position(l->head.owner, &o);
    const Vec aim = fx_aim_up_axis({o.x - t.x, 0.0f, o.z - t.z});
    Mtx across;
    mtx_euler_rotation(across, &aim);
    const Vec local = {side, 0.0f, 0.0f};
    Vec v;
    mtx_mult_vec(across, &local, &v);
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    const Vec p = {c.x + v.x, kBlowHeight, c.z + v.z};

    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) {
        d->life = d->life0 = 12;
        d->delay = 0;
        d->flags = kFxRingOnTop;
        d->band = {96, 0, 128, 255};
        d->centre = {255, 255, 255, 255};
        d->segments = 9;
        d->radius = 15.0f;
        d->width = 1.5f;
        d->growth = 0.5f;
        d->position = p;
    }
    for (int32_t i = 0; i < 50; ++i) {
        FxSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        s->life = s->life0 = 32;
        // The mask gives delays of 0 to 15, so the 50 sparks of a blow set off spread out rather
        // than all at once.
        s->delay = static_cast<uint8_t>((fx_rand() >> 4) & 15);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = l->tex[kSparkTexture];
        s->colour = {192, 96, 64, 128};
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = -0.05f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }
    for (const float turn : {-kEighthTurn, kEighthTurn}) {
        FxCrossColumns* q = fx_pool_take(l->sets, kSets);
        if (q != nullptr) fx_cross_columns_arm(q, kBlades, l->tex[kStreakTexture], l->random, p, turn);
    }
    // There is a single light record, so each blow arms it again at its own point, replacing the
    // light of the blow four ticks earlier.
    fx_point_light_arm(&l->light, 16, 0, 0, {255, 128, 96, 255}, 3.5f, p);
}

void droplets(Layout* l, const Vec& o) {
    struct Way {
        float a, b;
    };
    // Unit directions on the ground, a third of a turn apart. One random speed s scales both
    // parts, so a droplet keeps its direction and only its pace varies.
    constexpr Way kWays[3] = {{0.0f, 1.0f}, {0.8660254f, -0.50000006f}, {-0.86602545f, -0.4999999f}};
    for (const Way& w : kWays) {
        FxGroundPuff* p = fx_pool_take(l->puffs, kPuffs);
        if (p == nullptr) continue;
        p->delay = static_cast<uint8_t>((fx_rand() >> 4) & 7);
        p->life = p->total = 24;
        p->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        p->kind = static_cast<uint8_t>(l->arena);
        p->gravity = 15;
        p->shade = 0;
        p->alpha_add = static_cast<uint8_t>((fx_rand() >> 4) & 15);
        p->size = 2.0f;
        p->growth = 0.4f;
        p->position = {o.x, 0.1f, o.z};
        const float s = fx_rnd_spread(30, 0.5f);
        p->velocity.x = w.a * s;
        p->velocity.y = fx_rnd_spread(120, 1.2f);
        p->velocity.z = w.b * s;
    }
}

void puffs(Layout* l, const Vec& o) {
    for (int i = 0; i < 3; ++i) {
        FxGroundPuff* p = fx_pool_take(l->puffs, kPuffs);
        if (p == nullptr) continue;
        p->kind = static_cast<uint8_t>(l->arena);
        p->position = {o.x, 0.0f, o.z};
        // The mask leaves 0 to 7, so lives run from 26 to 33 and puffs born together tend to
        // vanish apart.
        p->life = p->total = static_cast<uint8_t>(((fx_rand() >> 4) & 7) + 26);
        p->delay = 0;
        p->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        p->gravity = 0;
        p->size = 2.0f;
        p->growth = 0.22f;
        p->velocity.x = fx_rnd_spread(120, 0.0f);
        p->velocity.y = 0.04f;
        p->velocity.z = fx_rnd_spread(120, 0.0f);
    }
}

void feet(Layout* l, int32_t c) {
    Vec o = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.owner, &o);
    o.y = 0.0f;
    const bool even = (c & 1) == 0;
    // On the shore, tick 20 gives droplets and a ripple, 18 droplets alone and 19 nothing;
    // elsewhere each even tick gives three puffs.
    if (l->arena == kShore) {
        if (even) droplets(l, o);
        if ((c & 3) == 0) fx_ground_ripple_arm(l->ripples, kRipples, kRipple, l->tex[kRippleTexture], o);
    } else if (even) {
        puffs(l, o);
    }
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    // Tested before anything is armed or updated, so 149 is the last count that moves the pools.
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kRibbonTick) arm_ribbon(l);
    // Only the default case clears this, so a blow added as a new case reports its hit without
    // further work.
    bool hit = true;
    switch (c) {
    case 61:
        blow(l, 7.0f);
        break;
    case 65:
        blow(l, 0.0f);
        break;
    case 69:
        blow(l, -7.0f);
        break;
    default:
        hit = false;
    }
    if (c >= kFeetFrom && c <= kFeetUntil) feet(l, c);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_ground_puffs_tick(l->puffs, kPuffs, FxEaseAngle::degrees_of_life);
    fx_ground_rings_tick(l->ripples, kRipples);
    fx_trail_tick(&l->ribbon, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(&l->ray, 1);
    fx_cross_columns_tick(l->sets, kSets);
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b145_work_size = kWorkSize;

void b145_prolog() {}

void b145_epilog() { fx_timeline_light_epilog(); }

int32_t b145_main(void* work, int32_t command) {
    return fx_timeline_main<Layout>(work, command, [](Layout* l) { fx_timeline_start(l, kDesc); }, tick);
}
