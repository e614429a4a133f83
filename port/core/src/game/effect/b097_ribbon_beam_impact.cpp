// b097: the attacker holds a cold glowing ribbon between two joints with a fin
// beam laid along it and a light at its far end, both stretching out at first;
// dust rises in a ring, then the impact bursts at the target with a star of
// rays, two flashes, three spreading rings, bouncing sparks and streak bursts
// while the camera shakes; the ribbon and the beam pull back before the end.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_fin_beams.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_tilt_ring_trio.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Fills a fixed work record and moves it on tick by tick: tick() takes the frame number plus one,
// calls fill() on 1 and impact() on 96, and steps the pools whether or not anything was armed that
// tick. The ribbon's width is shared state, for it also sets how far the beam reaches along the
// line between the two bound joints, so both stretch and pull back together. start() has to run
// first, since the others read owner and target from the timeline head.
constexpr uint32_t kWorkSize = 11864;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr int32_t kRibbonTexture = 0, kSparkTexture = 1;
// Points 0 and 1 are the numbers that fx_point_query and kRibbon ask for, so renumbering them here
// means changing those as well.
constexpr FxPointBind kPoints[2] = {{0, 73}, {1, 74}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSparks = 100, kNodes = 20, kDiscs = 3, kRays = 2, kRings = 4, kStreaks = 4, kBeams = 2;
constexpr FxRingArm kFlash = {.life = 9, .band = {0, 0, 0, 0}, .radius = 50.0f, .width = 0.0f, .growth = 0.0f};
constexpr FxRingArm kHalo = {
    .life = 28, .flags = 0, .band = {64, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f};
constexpr FxRayBurstArm kStar = {.life = 26,
                                 .flags = kFxRaysCompareAlways,
                                 .tip = {0, 0, 192, 0},
                                 .centre = {128, 128, 128, 192},
                                 .rays = 60,
                                 .reach = 2.8f,
                                 .half_width = 1.0f,
                                 .spin = {0.0f, 0.034906585f, 0.0f}};
// The record's declared size leaves this much past its pools, before the light.
constexpr uint32_t kUnused = 76;
constexpr int32_t kFill = 1, kDust = 94, kImpact = 96, kEnd = 160;
constexpr int32_t kStretchUntil = 23, kPullFrom = 150, kPullUntil = 158, kLightUntil = 158;
constexpr float kImpactHeight = 15.0f;
constexpr float kBeamFrom = 0.6f;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxTrail ribbon;
    FxRing discs[kDiscs];
    FxRayBurst rays[kRays];
    FxTiltRing rings[kRings];
    FxStreakBurst streaks[kStreaks];
    Vec beam_from;
    Vec beam_to;
    FxFinBeam beams[kBeams];
    FxCameraShake shake;
    FxGroundBurst burst;
    uint8_t unused[kUnused];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// Changing a pool count or a field moves this sum, so kWorkSize, which also goes to kDesc and
// b097_work_size, has to change with it.
static_assert(sizeof(Layout) == kWorkSize);

// fx_timeline_start must come first, because the burst copies owner and facing from the head. The
// dust is not armed from tick(): its tick, 94, is stored here and fx_ground_burst_tick is handed
// the current tick number.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    FxGroundBurst& g = l->burst;
    g.kind = static_cast<uint32_t>(fx_arena());
    g.mask = l->head.owner;
    g.facing = l->head.facing;
    g.trigger_frame[0] = kDust;
    g.style[0] = 2;
    fx_camera_shake_save(&l->shake);
}

void fill(Layout* l) {
    static constexpr FxTrailArm kRibbon = {.life = 159,
                                           .flags = 0,
                                           .history = 5,
                                           .point_1 = 1,
                                           .point_2 = 0,
                                           .width = 0.6f,
                                           .colour_a = {80, 80, 192, 128},
                                           .colour_b = {80, 80, 128, 16}};
    fx_trail_arm(&l->ribbon, l->nodes, kNodes, l->tex[kRibbonTexture], l->head.owner, kRibbon);
    FxFinBeam& b = l->beams[0];
    // 169 outlasts kEnd at 160, so the beam still has life left when tick() finishes.
    b.life = b.full_life = 169;
    b.delay = 0;
    b.flags = 0;
    b.rim_color = {32, 32, 128, 64};
    b.axis_color = {80, 80, 128, 128};
}

void impact(Layout* l) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    // Only x and z come from the target; the height is fixed at 15 whatever the target's size.
    c.y = kImpactHeight;

    fx_ray_burst_arm(&l->rays[0], kStar, l->random, c);

    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) fx_ring_arm(d, kFlash, c);
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) fx_ring_arm(d, kHalo, c);

    static constexpr FxTiltRingTrio kTrio = {.life = 24,
                                             .delay_step = 4,
                                             .colour_b = {0, 0, 144, 0},
                                             .colour_a = {128, 128, 144, 128},
                                             .growth_a = 1.6f,
                                             .growth_b = 1.2f};
    fx_tilt_ring_trio_arm(l->rings, kRings, kTrio, c);

    for (int32_t i = 0; i < kSparks; ++i) {
        FxSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        s->life = s->life0 = 36;
        // Keeps the top four bits of a random byte, 0 to 15: 0xA7 gives 10. The latest spark is
        // then over 15 + 36 = 51 ticks after the impact, at 147, before kEnd.
        s->delay = static_cast<uint8_t>((fx_rand() & 0xFF) >> 4);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = l->tex[kSparkTexture];
        s->colour = {48, 48, 192, 144};
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = -0.03f;
        s->position = c;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }

    for (uint8_t i = 0; i < kStreaks; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks);
        if (b == nullptr) continue;
        // Delays 0 to 3 start the four bursts a tick apart, and each draws its own random first
        // although they share one random table.
        const FxTimelineStreakBurst burst = {.life = 28,
                                             .delay = i,
                                             .life_length = 28,
                                             .flags = kFxStreakCompareAlways,
                                             .texture = l->tex[kSparkTexture],
                                             .head_color = {160, 16, 64, 128},
                                             .tail_color = {160, 16, 64, 96},
                                             .count = 30,
                                             .first = fx_rnd_byte(),
                                             .cell = 0,
                                             .lag = 14,
                                             .length = 1.5f,
                                             .half_width = 1.0f,
                                             .width_growth = 0.0f,
                                             .pos = c};
        fx_streak_burst_fill(b, burst, l->random);
    }

    fx_camera_shake_arm(&l->shake, 10, 0, 14.0f, 0.6f);
}

// t is not clamped, and tick() relies on that: with t = 1.75 the point lies three quarters of the
// a-to-b distance beyond b.
Vec along(const Vec& a, const Vec& b, float t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kFill) fill(l);
    if (c == kImpact) impact(l);
    // fill() asks for 0.6 on tick 1 and the same tick adds the first 0.05, so 23 steps reach 0.6 +
    // 1.15 = 1.75. The nine pulls from 150 to 158 then leave 0.85. This has to stay below the
    // fill() call, which would otherwise undo the first step.
    if (c <= kStretchUntil) l->ribbon.width += 0.05f;
    if (c >= kPullFrom && c <= kPullUntil) l->ribbon.width -= 0.1f;
    // A point that gives no position this tick counts as the origin.
    Vec p0 = {0.0f, 0.0f, 0.0f}, p1 = {0.0f, 0.0f, 0.0f};
    fx_point_query(l->head.owner, 0, &p0);
    fx_point_query(l->head.owner, 1, &p1);
    l->beam_from = along(p0, p1, kBeamFrom);
    // The ribbon's width doubles as the position along the line from point 0 to point 1. It starts
    // level with kBeamFrom, so the beam grows from nothing: 0.65 on tick 1 makes it a twentieth of
    // the joint distance, and 1.75 carries it past point 1.
    l->beam_to = along(p0, p1, l->ribbon.width);
    l->beams[0].half_width = 1.5f;
    // Armed afresh each tick so that it follows point 1; after tick 158 it is left to run on from
    // its last arming.
    if (c <= kLightUntil) fx_point_light_arm(&l->light, 8, 0, 0, {111, 128, 255, 255}, 3.5f, p1);
    l->beams[0].start = l->beam_from;
    l->beams[0].end = l->beam_to;

    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&l->burst, c, FxEaseAngle::degrees_of_life);
    fx_camera_shake_update(&l->shake);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_trail_tick(&l->ribbon, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(l->rays, kRays);
    fx_tilt_rings_tick(l->rings, kRings);
    fx_streak_burst_tick(l->streaks, kStreaks);
    fx_fin_beams_tick(l->beams, kBeams);
    return c == kImpact ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

// extern is needed because a const at namespace scope would otherwise have internal linkage.
extern const uint32_t b097_work_size = kWorkSize;

void b097_prolog() {}

void b097_epilog() { fx_timeline_light_epilog(); }

int32_t b097_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
