// b044: two strokes, each a ribbon trailing a pair of the attacker's joints
// and an impact above the target: a turning star of rays, a ring and a wide
// flash, a spray of streaks, a slanting line of tumbling sparks and a cluster
// of crossed columns under a light, the second slash slanting the other way.
// The ground under the attacker throws up debris twice.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_slash_sparks.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Plays two strokes from one frame counter, each a ribbon followed some frames later by an impact.
// stroke arms a ribbon on a pair of bound points, and impact takes slots from the ring, ray,
// streak, spark and column pools around one point near the target. The pools are sized so that the
// second impact finds room while parts of the first are still alive. After the events of a frame,
// tick advances all the pools, the light and the ground debris, and it reports a hit on both
// impact frames.
constexpr uint32_t kWorkSize = 15396;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr FxPointBind kPoints[4] = {{0, 46}, {1, 49}, {2, 65}, {3, 68}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kSpinSprites = 160;
constexpr uint8_t kTrailPoints = 32;
// The strokes start 16 frames apart and a ribbon has a life of 26, hence two slots.
constexpr int32_t kTrails = 2;
// Each impact takes a halo of life 24 and a flash of life 8. With 19 frames between impacts, the
// first halo can still be alive when the second pair arrives, which makes three.
constexpr int32_t kRings = 3;
constexpr uint32_t kUnused = 352;
constexpr int32_t kPair = 2;
constexpr int32_t kStreakBursts = 8;
// Both counts are per impact, so the two impacts together use up the 8 streak slots and the 160
// spin sprites.
constexpr int32_t kSprays = 4, kSparks = 80;

constexpr int32_t kFirstStroke = 19, kSecondStroke = 35;
constexpr int32_t kFirstImpact = 29, kSecondImpact = 48;
constexpr int32_t kEndFrame = 97;
constexpr int32_t kFirstDust = 14, kSecondDust = 33;  // compared with the counter after its raise
constexpr float kImpactHeight = 15.0f;
// A quarter of pi, 45 degrees. The impacts use it with opposite signs, which crosses the two
// slashes.
constexpr float kSlash = 0.785398f;
constexpr FxRayBurstArm kRays = {.life = 24,
                                 .tip = {0x40, 0x00, 0x80, 0x00},
                                 .centre = {0x80, 0x80, 0x80, 0xC0},
                                 .rays = 60,
                                 .rise = 1.5f,
                                 .reach = 1.5f,
                                 .half_width = 0.5f,
                                 .spin = {0.0f, 0.031415924f, 0.0f}};
constexpr FxRingArm kHalo = {
    .life = 24, .band = {0x40, 0x00, 0x80, 0x00}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f};
constexpr FxRingArm kFlash = {.life = 8, .band = {0, 0, 0, 0}, .radius = 60.0f, .width = 0.0f, .growth = 0.0f};
// Half the sparks fly one way along the slash line, half the other.
constexpr FxSlashSparks kSlashSparks = {.count = kSparks,
                                        .rising = kSparks / 2,
                                        .life = 24,
                                        .delay_base = 8,
                                        .cell = 0,
                                        .colour = {0xC0, 0x40, 0x20, 0x80},
                                        .size = 1.4f,
                                        .growth = -0.05f,
                                        .scatter = 280,
                                        .speed_range = 240,
                                        .speed = 1.4f};
constexpr FxCrossColumnsArm kColumns = {.life = 28,
                                        .count = 20,
                                        .cell = 0,
                                        .rise = 2.2f,
                                        .spread = 1.0f,
                                        .half_width = 3.0f,
                                        .colour = {0x80, 0x80, 0x80, 0x80}};

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSpinSprite spin_sprites[kSpinSprites];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[kTrails];
    FxRing rings[kRings];
    uint8_t unused[kUnused];
    FxRayBurst rays[kPair];
    FxCrossColumns columns[kPair];
    FxStreakBurst streaks[kStreakBursts];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// Any change to a pool count or member has to keep this sum, or be matched in kWorkSize, which is
// also the exported size.
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    // Follows the timeline start because it is handed the head.
    fx_ground_burst_start(&l->ground, l->head, kFirstDust, 1, kSecondDust, 2);
}

// The rails are point numbers from kPoints, not joint numbers: 3 and 2 stand for joints 68 and 65,
// 1 and 0 for joints 49 and 46. With no free slot the ribbon is left out.
void stroke(Layout* l, uint8_t rail_a, uint8_t rail_b) {
    FxTrail* t = fx_pool_take(l->trails, kTrails);
    if (t == nullptr) return;
    fx_trail_arm(t, l->trail_points, kTrailPoints, l->tex[0], l->head.owner,
                 {.life = 26,
                  .point_1 = rail_a,
                  .point_2 = rail_b,
                  .colour_a = {0x50, 0x50, 0x80, 0x60},
                  .colour_b = {0x00, 0x80, 0x00, 0x40}});
}

void sprays(Layout* l, const Vec& c) {
    for (int32_t i = 0; i < kSprays; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreakBursts);
        // A missing slot skips one spray and draws no random bytes for it.
        if (b == nullptr) continue;
        // The low three bits add 0 to 7, so a spray lives 16 to 23 and the four do not all have to
        // vanish together. The same value goes into both life fields.
        const uint8_t life = static_cast<uint8_t>(16 + (fx_rnd_byte() & 7));
        fx_streak_burst_fill(b,
                             {.life = life,
                              .delay = 0,
                              .life_length = life,
                              .flags = kFxStreakCompareAlways,
                              .texture = l->tex[2],
                              .head_color = {0xC0, 0x80, 0x60, 0x80},
                              .tail_color = {0xC0, 0x40, 0x40, 0x60},
                              .count = 25,
                              .first = fx_rnd_byte(),
                              .cell = 3,
                              .lag = 12,
                              .length = 1.8f,
                              .half_width = 0.6f,
                              .width_growth = 0.02f,
                              .pos = c},
                             l->random);
    }
}

// Everything an impact throws shares the centre c, while the slash angle reaches only the sparks
// and the columns.
void impact(Layout* l, float slash) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    // Replaces the height that was read instead of adding to it: the blow follows the target
    // sideways but stays at 15 whatever the height of the target's centre.
    c.y = kImpactHeight;

    fx_ray_burst_pool_arm(l->rays, kPair, kRays, l->random, c);
    fx_ring_pool_arm(l->rings, kRings, kHalo, c);
    fx_ring_pool_arm(l->rings, kRings, kFlash, c);
    sprays(l, c);
    fx_slash_sparks_throw(l->spin_sprites, kSpinSprites, l->tex[1], kSlashSparks, c, slash);
    // Two slots are needed here, since columns have a life of 28 and the impacts are 19 frames
    // apart.
    if (FxCrossColumns* k = fx_pool_take(l->columns, kPair))
        fx_cross_columns_arm(k, kColumns, l->tex[3], l->random, c, slash);
    // There is one light for both impacts, so the second arms it anew; its life of 16 fits in the
    // 19 frames between them.
    fx_point_light_arm(&l->light, 16, 3, 0, {0xFF, 0x60, 0x80, 0xFF}, 3.5f, c);
}

int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kFirstStroke) stroke(l, 3, 2);
    if (frame == kSecondStroke) stroke(l, 1, 0);
    // The facing scales the angle, so a change of its sign mirrors the slash. With a facing of 1
    // the two impacts slant by +45 and -45 degrees.
    if (frame == kFirstImpact) impact(l, l->head.facing * kSlash);
    if (frame == kSecondImpact) impact(l, l->head.facing * -kSlash);
    fx_point_light_update(&l->light);
    // The dust frames are held against the raised counter, hence the + 1: the burst set for 14
    // matches when frame is 13, and the one for 33 when it is 32.
    fx_ground_burst_tick(&l->ground, frame + 1, FxEaseAngle::pi_age_over_life);
    fx_streak_burst_tick(l->streaks, kStreakBursts);
    fx_spin_sprites_tick(l->spin_sprites, kSpinSprites, FxEaseAngle::pi_age_over_life);
    fx_trail_tick(l->trails, kTrails, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(l->rings, kRings);
    fx_ray_burst_tick(l->rays, kPair);
    fx_cross_columns_tick(l->columns, kPair);
    // Two frames report a hit, so the effect lands two blows, each on the frame that arms its
    // impact.
    return frame == kFirstImpact || frame == kSecondImpact ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b044_work_size = kWorkSize;

void b044_prolog() {}

void b044_epilog() { fx_timeline_light_epilog(); }

int32_t b044_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
