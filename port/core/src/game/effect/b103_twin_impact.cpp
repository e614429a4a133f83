// b103: dust rises under the attacker as it sets off, two ribbons trail from
// pairs of its joints through the swing, and the blow lands twice, six units to
// either side of the target across the line from the attacker: at each point a
// ray burst, a flash that grows outward, orange sparks flying up (a few down),
// four streak bursts and crossed quads; a large flash and a green light on the
// target, and dust again in a full ring.
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

constexpr uint32_t kWorkSize = 15176;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {43, 7, 45, 1, 38};
constexpr int32_t kRibbonTexture = 0, kStreakTexture = 2, kSparkTexture = 4;
constexpr FxPointBind kPoints[4] = {{0, 15}, {1, 19}, {2, 60}, {3, 64}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kSparks = 160, kNodes = 40, kDiscs = 3, kRays = 2, kQuadSets = 2, kStreaks = 8;
constexpr int32_t kFirstDust = 15, kRibbonTick = 22, kImpact = 32, kSecondDust = 33, kEnd = 81;
constexpr float kImpactHeight = 17.0f;
constexpr float kSideReach = 6.0f;
constexpr int32_t kPointSparks = 80, kRisingSparks = 70;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSpinSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxTrail ribbons[2];
    FxRing discs[kDiscs];
    FxRayBurst rays[kRays];
    FxCrossColumns quads[kQuadSets];
    FxStreakBurst streaks[kStreaks];
    FxGroundBurst burst;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->burst, l->head, kFirstDust, 1, kSecondDust, 2);
}

void arm_ribbons(Layout* l) {
    constexpr uint8_t kEdges[2][2] = {{1, 0}, {3, 2}};
    for (int i = 0; i < 2; ++i) {
        FxTrail& t = l->ribbons[i];
        t.life = t.life_total = 18;
        t.delay = 0;
        t.flags = kFxTrailTwice;
        t.texture = l->tex[kRibbonTexture];
        fx_trail_link(&t, l->nodes, kNodes);
        t.history = 8;
        t.mask = l->head.owner;
        t.width = 1.0f;
        t.colour_a = {128, 128, 128, 96};
        t.colour_b = {0, 128, 0, 64};
        t.point_1 = kEdges[i][0];
        t.point_2 = kEdges[i][1];
    }
}

float spread(int32_t range, float lift) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f + lift; }

void point_blow(Layout* l, const Vec& p) {
    if (FxRayBurst* r = fx_pool_take(l->rays, kRays)) {
        r->life = r->life0 = 24;
        r->delay = 0;
        r->flags = 0;
        r->tip = {32, 32, 192, 0};
        r->centre = {128, 128, 128, 128};
        r->rays = 55;
        r->first_byte = fx_rnd_byte();
        fx_ray_burst_link(r, l->random);
        r->rise = 0.7f;
        r->reach = 1.8f;
        r->half_width = 0.8f;
        r->position = p;
        r->spin = {0.0f, 0.031415924f, 0.0f};
    }
    // The growing flashes take records 0 and 1 only; 2 is the large one's.
    if (FxRing* d = fx_pool_take(l->discs, 2)) {
        d->life = d->life0 = 22;
        d->delay = 0;
        d->flags = kFxRingOnTop;
        d->band = {0, 0, 0, 0};
        d->centre = {192, 192, 192, 192};
        d->segments = 9;
        d->radius = 0.0f;
        d->width = 1.5f;
        d->growth = 0.8f;
        d->position = p;
    }
    for (int32_t k = 0; k < kPointSparks; ++k) {
        FxSpinSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        s->life = s->total = 24;
        s->delay = static_cast<uint8_t>(((SBL_Rand() & 0xFF) >> 4) + 8);
        s->flags = static_cast<uint8_t>(SBL_Rand() & 0x30);
        s->texture = l->tex[kSparkTexture];
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->colour = {192, 64, 32, 128};
        s->size = 1.5f;
        s->growth = -0.05f;
        s->position = p;
        s->position.x += spread(400, 0.0f);
        s->position.z += spread(400, 0.0f);
        s->velocity = {0.0f, spread(280, k < kRisingSparks ? 1.45f : -1.45f), 0.0f};
    }
    for (int32_t i = 0; i < 4; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks);
        if (b == nullptr) continue;
        b->life = b->life_total = static_cast<uint8_t>(16 + ((SBL_Rand() >> 4) & 7));
        b->delay = 0;
        b->flags = kFxStreakCompareAlways;
        b->texture = l->tex[kStreakTexture];
        b->ray_count = 25;
        b->random_first = fx_rnd_byte();
        b->cell = 13;
        fx_streak_burst_link(b, l->random);
        b->spread = 1.8f;
        b->half_width = 0.6f;
        b->half_width_step = 0.02f;
        b->length_cap = 12;
        const uint8_t red = static_cast<uint8_t>(128 + ((SBL_Rand() >> 4) & 63));
        const uint8_t green = static_cast<uint8_t>(128 + ((SBL_Rand() >> 4) & 63));
        b->colour_head = {red, green, 128, 128};
        b->colour_tail = {0, 128, 0, 96};
        b->position = p;
    }
    if (FxCrossColumns* q = fx_pool_take(l->quads, kQuadSets)) {
        q->life = q->total = 24;
        q->delay = 0;
        q->flags = 0;
        q->texture = l->tex[kStreakTexture];
        q->count = 45;
        q->first = fx_rnd_byte();
        q->cell = 13;
        fx_cross_columns_link(q, l->random);
        q->rise = 2.5f;
        q->spread = 3.0f;
        q->half_width = 0.4f;
        q->colour = {96, 192, 96, 112};
        q->position = p;
    }
}

void impact(Layout* l) {
    Vec c = {0.0f, 0.0f, 0.0f}, o = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    fx_mask_position(l->head.owner, &o);
    // Across the line from the attacker to the target, level.
    const Vec aim = fx_aim_up_axis({c.x - o.x, 0.0f, c.z - o.z});
    Mtx across;
    mtx_euler_rotation(across, &aim);
    for (const float side : {kSideReach, -kSideReach}) {
        const Vec local = {side, 0.0f, 0.0f};
        Vec p;
        mtx_mult_vec(across, &local, &p);
        p = {p.x + c.x, p.y + kImpactHeight, p.z + c.z};
        point_blow(l, p);
    }
    Vec c2 = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c2);
    const Vec on_target = {c2.x, kImpactHeight, c2.z};
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) {
        d->life = d->life0 = 8;
        d->delay = 0;
        d->flags = kFxRingOnTop;
        d->band = {0, 0, 0, 0};
        d->centre = {192, 192, 192, 255};
        d->segments = 9;
        d->radius = 45.0f;
        d->width = 0.0f;
        d->growth = 0.0f;
        d->position = on_target;
    }
    fx_point_light_arm(&l->light, 30, 0, 0, {96, 255, 96, 255}, 3.5f, on_target);
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kRibbonTick) arm_ribbons(l);
    if (c == kImpact) impact(l);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&l->burst, c);
    fx_spin_sprites_tick(l->sparks, kSparks);
    fx_trail_tick(l->ribbons, 2);
    fx_streak_burst_tick(l->streaks, kStreaks);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(l->rays, kRays);
    fx_cross_columns_tick(l->quads, kQuadSets);
    return c == kImpact ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b103_work_size = kWorkSize;

void b103_prolog() {}

void b103_epilog() { fx_timeline_light_epilog(); }

int32_t b103_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
