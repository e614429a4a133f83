// b055: the attacker trails a ribbon from one joint past the middle of two
// others while the ground raises dust twice round its feet; at the blow a star
// of rays turns at the target under a growing disc and a brief flash, sprites
// bounce away, crossed streaks stand up and a warm light shines.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Steps a single-blow timeline through fx_timeline_main: start sets up the block and the dust, and
// tick arms the ribbon, then the impact, by comparing the frame counter with fixed values. The
// impact takes one point over the target and passes it to the rays, rings, sparks, columns and
// light. The facing kept in the timeline head mirrors the lean of the columns. Records live in the
// block between frames, and tick advances them after any arming.
constexpr uint32_t kWorkSize = 11508;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr FxPointBind kPoints[3] = {{0, 38}, {1, 39}, {2, 40}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 3};
// The sparks thrown at impact ask for all 100 slots, so another user of this pool would compete
// with them.
constexpr int32_t kSprites = 100;
constexpr int32_t kTrailPoints = 20;
constexpr int32_t kRings = 3;

// Nine frames ahead of the blow; a life of 24 carries the ribbon to about frame 42, past the
// impact at 27.
constexpr int32_t kTrailFrame = 18;
constexpr int32_t kImpactFrame = 27;
constexpr int32_t kEndFrame = 79;
// The second dust comes after the blow here: 29 is matched on frame 28, one frame after
// kImpactFrame.
constexpr int32_t kFirstDust = 15, kSecondDust = 29;  // compared with the counter after its raise
constexpr float kImpactHeight = 15.0f;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sprites[kSprites];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[2];
    FxRing rings[kRings];
    FxRayBurst rays;
    FxCrossColumns columns;
    FxGroundBurst ground;
};
using Layout = FxTimelineLayout<Work, kWorkSize>;
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->w.ground, l->w.head, kFirstDust, 1, kSecondDust, 0);
}

// Three-point mode needs all three bound points. The order 1, 2, 0 assigns their roles in the
// ribbon, so reordering kPoints changes its shape.
void arm_trail(Layout* l) {
    fx_trail_arm(&l->w.trails[0], l->w.trail_points, kTrailPoints, l->w.tex[0], l->w.head.owner,
                 {.life = 24,
                  .mode = kFxTrailThreePoints,
                  .point_1 = 1,
                  .point_2 = 2,
                  .point_3 = 0,
                  .width = 1.6f,
                  .colour_a = {80, 80, 128, 96},
                  .colour_b = {128, 0, 32, 64}});
}

// What the blow opens at the target besides its sprites and light.
constexpr FxRayBurstArm kStar = {.life = 24, .tip = {32, 0, 192, 0}, .centre = {192, 192, 192, 192}, .rays = 60,
                                 .rise = 0.7f, .reach = 2.2f, .half_width = 0.5f, .spin = {0.0f, 0.031415924f, 0.0f}};
// Armed in a slot of its own, apart from the flash, whose delay of 1 holds it back behind the
// disc.
constexpr FxRingArm kDisc = {.life = 24, .band = {32, 0, 128, 64}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f};
constexpr FxRingArm kFlash = {
    .life = 9, .delay = 1, .band = {0, 0, 0, 0}, .radius = 45.0f, .width = 0.0f, .growth = 0.0f};
constexpr FxCrossColumnsArm kColumns = {.life = 28, .count = 40, .cell = 11, .rise = 3.0f, .spread = 3.0f,
                                        .half_width = 0.3f, .colour = {128, 96, 64, 128}};
constexpr float kColumnTurn = 0.6981317f;  // 40 degrees about z, times the facing

// Everything here shares p, so the parts stay centred on one another. The query fills x and z, and
// the height is then replaced by a fixed one, which is why the assignment follows the call.
void impact(Layout* l) {
    Work& w = l->w;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, &p);
    p.y = kImpactHeight;

    fx_ray_burst_arm(&w.rays, kStar, l->random, p);
    fx_ring_clear_arm(&w.rings[0], kDisc, p);
    // Searches from slot 1 and over two slots, so the flash cannot take slot 0 from the disc armed
    // just above. Passing kRings with this shifted pointer would run past the array.
    fx_ring_pool_arm(&w.rings[1], kRings - 1, kFlash, p);

    // The sparks shrink but do not vanish: growth of -0.03 applied over 36 frames takes 1.08 from
    // a size of 1.5 and leaves 0.42.
    fx_bouncing_sparks_throw(w.sprites, kSprites, w.tex[1],
                             {.count = kSprites,
                              .life = 36,
                              .flags = kFxSpriteBounce | kFxSpriteNoFade,
                              .colour = {192, 64, 64, 128},
                              .size = 1.5f,
                              .growth = -0.03f,
                              .gravity = -0.04f,
                              .rise = 0.3f},
                             p);

    // The facing gives the turn its sign: 1 leans the columns by 40 degrees, -1 by -40, so the
    // lean mirrors when the attacker faces the other way.
    fx_cross_columns_arm(&w.columns, kColumns, w.tex[2], l->random, p, w.head.facing * kColumnTurn);

    fx_point_light_arm(&l->light, 30, 0, 0, {255, 128, 96, 255}, 3.5f, p);
}

// Leaves at once on kEndFrame, without ticking. Otherwise events are armed first and then advanced
// in the same frame, so a fresh record does not wait for the next one.
int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(l);
    if (frame == kImpactFrame) impact(l);
    fx_point_light_update(&l->light);
    // frame + 1 matches how the dust constants are written: 15 is met on frame 14.
    fx_ground_burst_tick(&w.ground, frame + 1, FxEaseAngle::pi_age_over_life);
    fx_sprite_pool_tick(w.sprites, kSprites);
    fx_trail_tick(w.trails, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(w.rings, kRings);
    // A count of 1 because the star is a single record here, not a pool.
    fx_ray_burst_tick(&w.rays, 1);
    fx_cross_columns_tick(&w.columns, 1);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b055_work_size = kWorkSize;

void b055_prolog() {}

void b055_epilog() { fx_timeline_light_epilog(); }

int32_t b055_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
