// b090: one heavy two-handed blow: dust three times at the attacker's feet and
// a ring of debris before the blow, ribbons after both limbs, then two impacts
// side by side at the target, each with counter-turning rays, a halo, a clump
// of blades and a column of streak sprays, under a flash and a pink light.
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_streak_spray_arm.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Plays a fixed script on a frame counter, with its moving parts held in small pools inside one
// Work block. fx_timeline_main is given start and tick; start prepares the head and the ground
// burst, and tick arms ribbons at frame 83 and the impact at 94, then steps the pools. Arming
// takes a free slot from a pool, and a full pool drops that piece without stopping the rest. The
// pool sizes match what the script arms, so a new piece may need a larger pool and with it a new
// kWorkSize.
constexpr uint32_t kWorkSize = 12980;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 7, 45, 25};
// Points 0 to 3 are the numbers tick hands to arm_trail: 1 and 0 for the first ribbon, 3 and 2 for
// the second. Renumbering them here means changing those calls too.
constexpr FxPointBind kPoints[4] = {{0, 28}, {1, 31}, {2, 75}, {3, 78}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kNodes = 40;
constexpr int32_t kTrails = 2;
// One halo for each of the two sides plus the flash in impact, which comes from this pool as well.
constexpr int32_t kHalos = 3;
constexpr uint32_t kHaloSpare = 352;
constexpr int32_t kRays = 2;
constexpr int32_t kClusters = 2;
constexpr int32_t kSparks = 100;
// Two sides of kColumnSprays, 2 * 8 = 16, so one impact fills the pool.
constexpr int32_t kSprays = 16;

// Not in frame order: the debris entry at 91 stands first, three frames before the impact, and the
// dust entries at 60, 62 and 65 follow.
constexpr FxGroundTrigger kDust[4] = {{91, 2}, {60, 1}, {62, 1}, {65, 1}};
constexpr int32_t kTrailFrame = 83;
constexpr int32_t kImpactFrame = 94;
// Leaves 46 frames after the impact; the longest .life armed there is 26, for the halos and
// blades.
constexpr int32_t kEndFrame = 140;
constexpr float kImpactHeight = 12.0f;
constexpr float kSideOffset = 6.0f;
// One degree in radians, pi / 180.
constexpr float kDegree = 0.017453292f;
constexpr int32_t kColumnSprays = 8;
constexpr float kColumnTop = 6.0f, kColumnStep = 3.0f;
constexpr FxStreakSprayArm kColumnSpray = {.life = 22,
                                           .cell = 3,
                                           .count = 35,
                                           .lag = 8,
                                           .length = 0.9f,
                                           .rise = 3.5f,
                                           .half_width = 1.0f,
                                           .width_growth = 0.0f,
                                           .head_color = {144, 64, 64, 128},
                                           .tail_color = {144, 64, 64, 96}};
// Each side's star turns its own way about y.
constexpr FxRayBurstArm kRayStar = {.life = 24,
                                    .flags = 0x04,
                                    .tip = {176, 0, 64, 0},
                                    .centre = {192, 192, 192, 64},
                                    .rays = 80,
                                    .rise = 0.5f,
                                    .reach = 1.9f,
                                    .half_width = 0.5f,
                                    .spin = {0.0f, 0.0f, 0.0f}};
constexpr FxCrossColumnsArm kBlades = {.life = 26,
                                       .count = 45,
                                       .cell = 11,
                                       .rise = 2.2f,
                                       .spread = 3.0f,
                                       .half_width = 0.3f,
                                       .colour = {128, 32, 96, 128}};

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxTrailPoint nodes[kNodes];
    FxTrail trails[kTrails];
    FxRing halos[kHalos];
    uint8_t halo_spare[kHaloSpare];
    FxRayBurst rays[kRays];
    FxCrossColumns clusters[kClusters];
    FxSpinSprite sparks[kSparks];
    FxStreakSpray sprays[kSprays];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// Resizing a pool changes sizeof(Work) and stops the build here until kWorkSize agrees; kDesc and
// b090_work_size take the same constant.
static_assert(sizeof(Work) == kWorkSize);

// The timeline start comes first because the ground burst is then handed w->head.
void start(Work* w) {
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kDust);
}

// Both ribbons are given the same nodes array and tex[0], and differ just in the two points they
// follow.
void arm_trail(Work* w, uint8_t tip, uint8_t base) {
    FxTrail* t = fx_pool_take(w->trails, kTrails);
    if (t == nullptr) return;
    fx_trail_arm(t, w->nodes, kNodes, w->tex[0], w->head.owner,
                 {.life = 24,
                  .point_1 = tip,
                  .point_2 = base,
                  .colour_a = {80, 80, 128, 96},
                  .colour_b = {128, 0, 0, 0}});
}

// Builds one of the two impacts around q. The star is a copy of kRayStar with spin.y filled in, so
// the two sides can turn opposite ways from one constant.
void side(Work* w, const Vec& q, float spin) {
    FxRayBurstArm rays = kRayStar;
    rays.spin.y = spin;
    fx_ray_burst_pool_arm(w->rays, kRays, rays, w->random, q);
    FxRing* halo = fx_pool_take(w->halos, kHalos);
    if (halo != nullptr)
        fx_ring_arm(halo, {.life = 26, .band = {128, 16, 64, 32}, .radius = 3.0f, .width = 2.0f, .growth = 0.5f}, q);
    if (FxCrossColumns* k = fx_pool_take(w->clusters, kClusters))
        fx_cross_columns_arm(k, kBlades, w->tex[2], w->random, q, 0.0f);
    // The sprays stack downwards from 6 above q.y in steps of 3: with q.y at 12 they sit at 18,
    // 15, 12 and so on to -3. The delay grows with i, so the top one has none and the lowest has
    // 7.
    for (int32_t i = 0; i < kColumnSprays; ++i) {
        FxStreakSpray* s = fx_pool_take(w->sprays, kSprays);
        if (s == nullptr) continue;
        fx_streak_spray_arm(s, kColumnSpray,
                            {.texture = w->tex[2],
                             .delay = static_cast<uint8_t>(i),
                             .pos = {q.x, q.y + kColumnTop - kColumnStep * static_cast<float>(i), q.z},
                             .rot = {0.0f, 0.0f, 0.0f}},
                            w->random);
    }
}

void impact(Work* w) {
    Vec c = {0.0f, 0.0f, 0.0f}, o = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    fx_mask_position(w->head.owner, &o);
    const float dx = c.x - o.x, dz = c.z - o.z;
    // Distance in the ground plane; the height difference between owner and target plays no part
    // in the aim.
    const float s = fx_sqrtf(dx * dx + dz * dz);
    const Vec aim = {fx_atan2(s, 0.0f), fx_atan2(dx, dz), 0.0f};
    Mtx across;
    mtx_euler_rotation(across, &aim);
    // Takes x and z from the target but a fixed height, so a tall or crouching target gets its
    // impacts at the same level.
    const Vec base = {c.x, kImpactHeight, c.z};
    // The offsets are +6 and -6 along the rotated x axis, which puts the two impacts 12 apart.
    // Negating sense for the spin gives the first side minus one degree and the second plus one.
    for (const float sense : {1.0f, -1.0f}) {
        const Vec offset = {sense * kSideOffset, 0.0f, 0.0f};
        Vec q;
        mtx_mult_vec(across, &offset, &q);
        q = {base.x + q.x, base.y + q.y, base.z + q.z};
        side(w, q, -sense * kDegree);
    }

    Vec c2 = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c2);
    c2.y = kImpactHeight;
    // With a clear band and no width or growth, this ring amounts to its centre disc of radius 45,
    // and its life of 8 makes it a brief flash.
    FxRing* flash = fx_pool_take(w->halos, kHalos);
    if (flash != nullptr)
        fx_ring_arm(flash,
                    {.life = 8,
                     .band = {0, 0, 0, 0},
                     .centre = {192, 192, 192, 255},
                     .radius = 45.0f,
                     .width = 0.0f,
                     .growth = 0.0f},
                    c2);
    fx_point_light_arm(&w->light, 30, 0, 0, {255, 96, 128, 255}, 3.5f, c2);
}

// Frames are matched by equality, so the counter has to pass through 83, 94 and 140 one at a time;
// a skipped value would lose that step. Arming comes before the pool ticks, so new pieces get
// their first step in the same call. The hit is reported on frame 94 alone, and at 140 the call
// returns before anything is stepped.
int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) {
        arm_trail(w, 1, 0);
        arm_trail(w, 3, 2);
    }
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame, FxEaseAngle::degrees_of_life);
    fx_trail_tick(w->trails, kTrails, FxSplineSum::left_to_right);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(w->rays, kRays);
    fx_cross_columns_tick(w->clusters, kClusters);
    fx_spin_sprites_tick(w->sparks, kSparks, FxEaseAngle::degrees_of_life);
    fx_streak_spray_tick(w->sprays, kSprays);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b090_work_size = kWorkSize;

void b090_prolog() {}

void b090_epilog() { fx_timeline_light_epilog(); }

int32_t b090_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
