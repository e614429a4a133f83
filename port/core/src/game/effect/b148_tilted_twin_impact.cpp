// b148: dust rises under the attacker, two ribbons trail from pairs of its
// joints, and the blow lands twice, eight units to either side of the target
// across the line from the attacker: at each point a ray burst, a growing
// flash, orange sparks rising on paths tilted to opposite sides, four warm
// streak bursts and tilted crossed quads; a large flash for two ticks, an
// orange light at the first point, dust in a ring and the camera shaken.
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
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

constexpr uint32_t kWorkSize = 15212;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {43, 7, 45, 1, 38};
constexpr int32_t kRibbonTexture = 0, kStreakTexture = 1, kQuadTexture = 2, kSparkTexture = 4;
constexpr FxPointBind kPoints[4] = {{0, 40}, {1, 41}, {2, 62}, {3, 63}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kSparks = 160, kNodes = 40, kDiscs = 3, kRays = 2, kQuadSets = 2, kStreaks = 8;
constexpr int32_t kFirstDust = 19, kRibbonTick = 32, kImpact = 36, kSecondDust = 36, kEnd = 88;
constexpr float kImpactHeight = 15.0f;
constexpr float kSideReach = 8.0f;
constexpr float kTilt = 0.5235988f;  // 30 degrees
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
    FxCameraShake shake;
    FxGroundBurst burst;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->burst, l->head, kFirstDust, 1, kSecondDust, 2);
    fx_camera_shake_save(&l->shake);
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
        t.colour_b = {16, 16, 192, 64};
        t.point_1 = kEdges[i][0];
        t.point_2 = kEdges[i][1];
    }
}

float spread(int32_t range, float lift) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f + lift; }

void point_blow(Layout* l, const Vec& p, float side) {
    const float tilt = side * kTilt * l->head.facing;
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
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) {
        d->life = d->life0 = 23;
        d->delay = 0;
        d->flags = kFxRingOnTop;
        d->band = {0, 0, 0, 0};
        d->centre = {192, 192, 192, 192};
        d->segments = 9;
        d->radius = 0.0f;
        d->width = 1.5f;
        d->growth = 1.0f;
        d->position = p;
    }
    Mtx turn;
    const Vec angles = {0.0f, 0.0f, tilt};
    mtx_euler_rotation(turn, &angles);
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
        s->velocity = {0.0f, spread(280, k < kRisingSparks ? 1.5f : -1.5f), 0.0f};
        mtx_mult_vec(turn, &s->velocity, &s->velocity);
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
        b->cell = 0;
        fx_streak_burst_link(b, l->random);
        b->spread = 2.0f;
        b->half_width = 0.8f;
        b->half_width_step = 0.0f;
        b->length_cap = 9;
        const uint8_t red = static_cast<uint8_t>(128 + ((SBL_Rand() >> 4) & 63));
        const uint8_t green = static_cast<uint8_t>(64 + ((SBL_Rand() >> 4) & 63));
        b->colour_head = {red, green, 48, 128};
        b->colour_tail = {160, 96, 48, 96};
        b->position = p;
    }
    if (FxCrossColumns* q = fx_pool_take(l->quads, kQuadSets)) {
        q->life = q->total = 24;
        q->delay = 0;
        q->flags = 0;
        q->texture = l->tex[kQuadTexture];
        q->count = 45;
        q->first = fx_rnd_byte();
        q->cell = 12;
        fx_cross_columns_link(q, l->random);
        q->rise = 3.0f;
        q->spread = 3.0f;
        q->half_width = 0.4f;
        q->colour = {96, 96, 192, 112};
        q->position = p;
        q->turn = {0.0f, 0.0f, tilt};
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
    Vec first = {0.0f, 0.0f, 0.0f};
    for (const float side : {1.0f, -1.0f}) {
        const Vec local = {-side * kSideReach, 0.0f, 0.0f};
        Vec p;
        mtx_mult_vec(across, &local, &p);
        p = {p.x + c.x, p.y + kImpactHeight, p.z + c.z};
        if (side > 0.0f) first = p;
        point_blow(l, p, side);
    }
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) {
        d->life = d->life0 = 2;
        d->delay = 0;
        d->flags = kFxRingOnTop | kFxRingNoFade;
        d->band = {0, 0, 0, 0};
        d->centre = {192, 192, 192, 192};
        d->segments = 9;
        d->radius = 60.0f;
        d->width = 0.0f;
        d->growth = 0.0f;
        // The centre is read only when a record is free, straight into it.
        fx_mask_center(l->head.target, &d->position);
        d->position.y = kImpactHeight;
    }
    fx_point_light_arm(&l->light, 30, 0, 0, {255, 128, 96, 255}, 3.5f, first);
    fx_camera_shake_arm(&l->shake, 12, 0, 14.0f, 0.5f);
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kRibbonTick) arm_ribbons(l);
    if (c == kImpact) impact(l);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&l->burst, c);
    fx_camera_shake_update(&l->shake);
    fx_spin_sprites_tick(l->sparks, kSparks);
    fx_trail_tick(l->ribbons, 2);
    fx_streak_burst_tick(l->streaks, kStreaks);
    fx_ray_burst_tick(l->rays, kRays);
    fx_cross_columns_tick(l->quads, kQuadSets);
    fx_ring_pool_tick(l->discs, kDiscs);
    return c == kImpact ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b148_work_size = kWorkSize;

void b148_prolog() {}

void b148_epilog() { fx_timeline_light_epilog(); }

int32_t b148_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
