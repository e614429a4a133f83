// b131: a chain of textured rings runs along a sideways arc from the attacker's
// joint to the target, one ring a tick, each turned along the arc, spinning and
// fading; an impact bursts at the target with a spinning star of rays, a flash,
// streak bursts, bouncing sparks and a light; then a second chain runs back to
// where the joint stood.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_ray_disc_hit.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_tex_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint32_t kWorkSize = 7504;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr int32_t kSparkTexture = 1;
constexpr FxPointBind kPoints[1] = {{0, 35}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 1};
constexpr int32_t kSparks = 100, kDiscs = 3, kStreaks = kFxRayDiscHitStreaks, kRings = 16;
constexpr int32_t kSpans = 15;
constexpr int32_t kPathPoints = kSpans + 1;
// The record's declared size leaves this much past its pools, before the light.
constexpr uint32_t kUnused = 144;
constexpr int32_t kOut = 24, kReturnRead = 25, kImpact = 38, kBack = 40, kLastRing = 55, kEnd = 90;
constexpr float kBulge = 30.0f;
constexpr int32_t kRingTexture = 43;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxRing discs[kDiscs];
    FxRayBurst rays;
    FxStreakBurst streaks[kStreaks];
    FxTexRing rings[kRings];
    // The arc's points, then where the attacker's point stood in the return read:
    // the last ring of a chain turns towards it.
    Vec path[kPathPoints + 1];
    uint8_t unused[kUnused];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

Vec& return_point(Layout* l) { return l->path[kPathPoints]; }

// From a to b, bowed sideways, square to the line, by up to the bulge.
void build_arc(Layout* l, const Vec& a, const Vec& b) {
    l->path[0] = a;
    const Vec d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = vec_mag(&d);
    const Vec angles = fx_aim_up_axis(d);
    Mtx turn;
    mtx_euler_rotation(turn, &angles);
    const float side = 180.0f * 3.1415927f / 180.0f;
    const float cs = fx_dcos(side), ss = fx_dsin(side);
    for (int32_t i = 1; i < kPathPoints; ++i) {
        const float bow =
            fx_dsin(180.0f / static_cast<float>(kSpans) * static_cast<float>(i) * 3.1415927f / 180.0f) * kBulge;
        const Vec q = {cs * bow, static_cast<float>(i) * (length / static_cast<float>(kSpans)), ss * bow};
        Vec p;
        mtx_mult_vec(turn, &q, &p);
        l->path[i] = {p.x + a.x, p.y + a.y, p.z + a.z};
    }
}

void place_ring(Layout* l, int32_t c) {
    const int32_t k = c <= kImpact + 1 ? c - kOut : c - kBack;
    FxTexRing* r = fx_pool_take(l->rings, kRings);
    if (r == nullptr) return;
    r->life = r->full_life = 8;
    r->delay = 0;
    r->flags = kFxTexRingCompareAlways;
    r->color_b = {128, 32, 192, 0};
    r->color_a = {160, 160, 160, 160};
    r->blend_mode = 0;
    r->segments = 18;
    r->tex_index = kRingTexture;
    r->tilt = 30.0f;
    r->radius_a = 5.0f;
    r->radius_b = 0.5f;
    r->grow_a = 0.0f;
    r->grow_b = 0.0f;
    r->tex_repeat = 2.0f;
    r->start_angle = -60.0f * static_cast<float>(k);
    r->angle_step = -60.0f;
    r->pos = l->path[k];
    const Vec& next = l->path[k + 1];
    r->rot = fx_aim_up_axis({next.x - r->pos.x, next.y - r->pos.y, next.z - r->pos.z});
}

void impact(Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.target, &p);
    fx_ray_disc_hit({&l->rays, &l->discs[0], l->streaks, l->sparks, kSparks, l->tex[kSparkTexture], l->random},
                    {.ray_flags = 0,
                     .head_color = {192, 48, 64, 144},
                     .tail_color = {192, 48, 64, 96},
                     .sparks = kSparks,
                     .spark_colour = {192, 96, 64, 128}},
                    p);
    fx_point_light_arm(&l->light, 30, 0, 0, {255, 128, 96, 255}, 3.5f, p);
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kOut) {
        // A point that gives no position starts the arc at the origin.
        Vec a = {0.0f, 0.0f, 0.0f}, b = {0.0f, 0.0f, 0.0f};
        fx_point_query(l->head.owner, 0, &a);
        fx_mask_position(l->head.target, &b);
        build_arc(l, a, b);
    }
    if (c == kReturnRead) fx_point_query(l->head.owner, 0, &return_point(l));
    if (c == kImpact) impact(l);
    if (c == kBack) {
        Vec a = {0.0f, 0.0f, 0.0f};
        fx_mask_position(l->head.target, &a);
        build_arc(l, a, return_point(l));
    }
    if (c >= kOut && c <= kLastRing) place_ring(l, c);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_tex_rings_tick(l->rings, kRings);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(&l->rays, 1);
    fx_streak_burst_tick(l->streaks, kStreaks);
    return c == kImpact ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b131_work_size = kWorkSize;

void b131_prolog() {}

void b131_epilog() { fx_timeline_light_epilog(); }

int32_t b131_main(void* work, int32_t command) {
    return fx_timeline_main<Layout>(work, command, [](Layout* l) { fx_timeline_start(l, kDesc); }, tick);
}
