// b094: a band trails between two of the attacker's joints; dust rises at its
// feet in a half fan and then a full ring; the blow opens a turning star of
// rays at the target under a growing glow, with four bursts of streaks, sparks
// thrown up and down, three spreading rings, rising crossed quads and a green
// light.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

constexpr uint32_t kWorkSize = 13784;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr int32_t kRibbonTexture = 0, kSparkTexture = 1, kStreakTexture = 2, kQuadTexture = 3;
constexpr FxPointBind kPoints[2] = {{0, 67}, {1, 71}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSparks = 140, kNodes = 20, kDiscs = 3, kRings = 4, kStreaks = 4;
// The record's declared size leaves this much past its pools, before the light.
constexpr uint32_t kUnused = 72;
constexpr int32_t kRibbonTick = 45, kBlow = 61, kEnd = 110;
constexpr int32_t kHalfFan = 60, kFullRing = 66;
constexpr float kBlowHeight = 10.0f;
constexpr float kEighthTurn = 0.7853982f;
constexpr int32_t kBlowSparks = 120;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSpinSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxTrail ribbon;
    FxRing discs[kDiscs];
    FxTiltRing rings[kRings];
    FxRayBurst star;
    FxCrossColumns quads;
    FxStreakBurst streaks[kStreaks];
    FxGroundBurst burst;
    uint8_t unused[kUnused];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    FxGroundBurst& g = l->burst;
    g.kind = static_cast<uint32_t>(fx_arena());
    g.mask = l->head.owner;
    g.facing = l->head.facing;
    g.trigger_frame[0] = kHalfFan;
    g.style[0] = 1;
    g.trigger_frame[1] = kFullRing;
    g.style[1] = 2;
}

void arm_ribbon(Layout* l) {
    FxTrail& t = l->ribbon;
    t.life = t.life_total = 28;
    t.delay = 0;
    t.flags = kFxTrailTwice;
    t.texture = l->tex[kRibbonTexture];
    fx_trail_link(&t, l->nodes, kNodes);
    t.history = 8;
    t.mode = 0;
    t.point_1 = 1;
    t.point_2 = 0;
    t.point_3 = 0;
    t.mask = l->head.owner;
    t.width = 1.0f;
    t.colour_a = {80, 80, 128, 96};
    t.colour_b = {0, 128, 0, 64};
}

float spread(int32_t range, float lift) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f + lift; }

void star(Layout* l, const Vec& c) {
    FxRayBurst& r = l->star;
    r.life = r.life0 = 24;
    r.delay = 0;
    r.flags = 0;
    r.tip = {64, 0, 128, 0};
    r.centre = {128, 128, 128, 192};
    r.rays = 60;
    r.first_byte = fx_rnd_byte();
    r.hold = 0;
    fx_ray_burst_link(&r, l->random);
    r.rise = 1.6f;
    r.reach = 1.8f;
    r.half_width = 0.6f;
    r.position = c;
    r.rotation = {0.0f, 0.0f, 0.0f};
    r.spin = {0.0f, 0.031415924f, 0.0f};
}

void glow(Layout* l, const Vec& c) {
    FxRing& d = l->discs[0];
    d.life = d.life0 = 22;
    d.delay = 0;
    d.flags = kFxRingOnTop;
    d.band = {64, 0, 128, 0};
    d.centre = {192, 192, 192, 192};
    d.segments = 9;
    d.radius = 2.0f;
    d.width = 2.0f;
    d.growth = 1.4f;
    d.position = c;
    d.velocity = {0.0f, 0.0f, 0.0f};
    d.offset = {0.0f, 0.0f, 0.0f};
}

void streaks(Layout* l, const Vec& c) {
    for (int32_t i = 0; i < kStreaks; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks);
        if (b == nullptr) continue;
        b->life = b->life_total = static_cast<uint8_t>(((SBL_Rand() >> 4) & 7) + 20);
        b->delay = 0;
        b->flags = kFxStreakCompareAlways;
        b->texture = l->tex[kStreakTexture];
        fx_streak_burst_link(b, l->random);
        b->ray_count = 45;
        b->random_first = fx_rnd_byte();
        b->cell = 5;
        b->length_cap = 14;
        b->rise = 0.0f;
        b->spread = 1.8f;
        b->half_width = 0.8f;
        b->half_width_step = 0.03f;
        const uint8_t red = static_cast<uint8_t>(128 + ((SBL_Rand() >> 4) & 31));
        const uint8_t green = static_cast<uint8_t>(128 + ((SBL_Rand() >> 4) & 31));
        b->colour_head = {red, green, 128, 128};
        b->colour_tail = {0, 96, 16, 48};
        b->position = c;
    }
}

void sparks(Layout* l, const Vec& c) {
    Mtx turn;
    const Vec angles = {0.0f, 0.0f, l->head.facing * kEighthTurn};
    mtx_euler_rotation(turn, &angles);
    for (int32_t i = 0; i < kBlowSparks; ++i) {
        FxSpinSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        s->life = s->total = 24;
        s->delay = static_cast<uint8_t>(((SBL_Rand() >> 4) & 15) + 8);
        s->flags = static_cast<uint8_t>(SBL_Rand() & 0x30);
        s->texture = l->tex[kSparkTexture];
        s->colour = {192, 64, 32, 128};
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 1.4f;
        s->growth = -0.05f;
        s->spin = 0.0f;
        s->position.x = c.x + spread(280, 0.0f);
        s->position.y = c.y;
        s->position.z = c.z + spread(280, 0.0f);
        // The first half flies up, the second down, both turned an eighth by the facing.
        s->velocity = {0.0f, spread(240, i < kBlowSparks / 2 ? 1.4f : -1.4f), 0.0f};
        mtx_mult_vec(turn, &s->velocity, &s->velocity);
    }
}

void rings(Layout* l, const Vec& c) {
    struct Ring {
        uint8_t delay;
        Vec rotation;
    };
    constexpr Ring kRingSet[3] = {{0, {kEighthTurn, kEighthTurn, 0.0f}},
                                  {1, {kEighthTurn, -kEighthTurn, 0.0f}},
                                  {2, {-0.5235988f, 0.0f, 0.0f}}};
    for (const Ring& ring : kRingSet) {
        FxTiltRing* r = fx_pool_take(l->rings, kRings);
        if (r == nullptr) continue;
        r->life = r->total = 20;
        r->delay = ring.delay;
        r->flags = kFxTiltCompareAlways;
        r->colour_b = {0, 64, 0, 0};
        r->colour_a = {128, 128, 128, 128};
        r->segments = 9;
        r->radius_a = 0.0f;
        r->radius_b = 0.0f;
        r->growth_a = 2.0f;
        r->growth_b = 1.5f;
        r->position = c;
        r->velocity = {0.0f, 0.0f, 0.0f};
        r->rotation = ring.rotation;
        r->spin = {0.0f, 0.0f, 0.0f};
    }
}

void quads(Layout* l, const Vec& c) {
    FxCrossColumns& q = l->quads;
    q.life = q.total = 28;
    q.delay = 0;
    q.flags = 0;
    q.texture = l->tex[kQuadTexture];
    q.count = 20;
    q.first = fx_rnd_byte();
    q.cell = 0;
    fx_cross_columns_link(&q, l->random);
    q.rise = 2.2f;
    q.spread = 1.0f;
    q.half_width = 3.0f;
    q.colour = {128, 128, 128, 128};
    q.position = c;
    q.turn = {0.0f, 0.0f, l->head.facing * kEighthTurn};
}

void blow(Layout* l) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    c.y = kBlowHeight;
    star(l, c);
    glow(l, c);
    streaks(l, c);
    sparks(l, c);
    rings(l, c);
    quads(l, c);
    fx_point_light_arm(&l->light, 30, 0, 0, {96, 255, 128, 255}, 3.5f, c);
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kRibbonTick) arm_ribbon(l);
    if (c == kBlow) blow(l);
    fx_point_light_update(&l->light, FxLightEnd::dark_once);
    fx_ground_burst_tick(&l->burst, c);
    fx_streak_burst_tick(l->streaks, kStreaks);
    fx_spin_sprites_tick(l->sparks, kSparks);
    fx_trail_tick(&l->ribbon, 1);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(&l->star, 1);
    fx_cross_columns_tick(&l->quads, 1);
    fx_tilt_rings_tick(l->rings, kRings);
    return c == kBlow ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b094_work_size = kWorkSize;

void b094_prolog() {}

void b094_epilog() { fx_timeline_light_epilog(); }

int32_t b094_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    switch (fx_timeline_command(command)) {
    case FxTimelineCmd::finish:
        return kFxTimelineFinished;
    case FxTimelineCmd::start:
        start(l);
        return kFxTimelineGoOn;
    case FxTimelineCmd::tick:
        break;
    }
    return tick(l);
}
