// b054: a short ribbon trails two joints of the attacker while dust rises
// twice; at the blow a fan of glowing rays opens at the target over a growing
// disc, three soft rings tilted in different planes open one after the other,
// sprites are thrown up and down, crossed streaks stand up and a warm light shines.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_crossed_ray_fan.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_slash_sparks.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_tilt_ring_trio.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Plays a timeline with one blow: start prepares the work block and the dust, and tick arms a
// ribbon at kTrailFrame and everything at the target at kImpactFrame. impact works out one point
// and fills the sprite and ring pools as well as the single fan, column and light records from it.
// tick then advances all of them, whether or not they have been armed yet. The effect's own
// records sit in Work, while the light and the random bytes are reached through the layout that
// wraps it.
constexpr uint32_t kWorkSize = 11472;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 7, 45};
constexpr FxPointBind kPoints[2] = {{0, 34}, {1, 33}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSprites = 100;
constexpr int32_t kTrailPoints = 20;
constexpr int32_t kRings = 3;
constexpr int32_t kTiltRings = 4;

// Five frames before the blow; with a life of 16 the ribbon lasts beyond the impact.
constexpr int32_t kTrailFrame = 27;
constexpr int32_t kImpactFrame = 32;
constexpr int32_t kEndFrame = 81;
// Although kSecondDust equals kImpactFrame, the two do not coincide: the dust is compared with
// frame + 1, so it falls on frame 31, one frame before the blow.
constexpr int32_t kFirstDust = 16, kSecondDust = 32;  // compared with the counter after its raise
constexpr float kImpactHeight = 15.0f;

// Records only this effect needs. Adding a member or resizing a pool changes how the block is
// filled, and the assertion below holds the total to kWorkSize.
struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSpinSprite sprites[kSprites];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[2];
    FxRing rings[kRings];
    FxCrossedRayFan fan;
    FxCrossColumns columns;
    FxTiltRing tilt_rings[kTiltRings];
    FxGroundBurst ground;
};
using Layout = FxTimelineLayout<Work, kWorkSize>;
static_assert(sizeof(Layout) == kWorkSize);

// The timeline start comes first, since the dust is given w.head.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->w.ground, l->w.head, kFirstDust, 1, kSecondDust, 0);
}

// Reads the head's owner, so it depends on start having run; the ribbon follows the attacker, not
// the target.
void arm_trail(Work& w) {
    fx_trail_arm(&w.trails[0], w.trail_points, kTrailPoints, w.tex[0], w.head.owner,
                 {.life = 16, .colour_a = {80, 80, 128, 96}, .colour_b = {16, 128, 48, 64}});
}

// Called once, on kImpactFrame. The fan and the columns are single records rather than pool
// entries, so another call would replace what is showing instead of adding to it.
void impact(Layout* l) {
    Work& w = l->w;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, &p);
    // Overrides the height from the query, so the blow sits at 15 however tall the target is.
    p.y = kImpactHeight;

    FxCrossedRayFan& f = w.fan;
    // Clears what an earlier use may have left. The fields not named below stay zero, and the link
    // has to follow, or its result would be wiped.
    std::memset(&f, 0, sizeof f);
    f.life = f.total = 24;
    f.flags = kFxFanFullHeight;
    f.texture = w.tex[1];
    f.tip_colour = {128, 128, 128, 192};
    f.blend = 1;
    f.ray_count = 60;
    // A random starting index varies the fan from one run to the next, though the ray count stays
    // at 60.
    f.first_index = fx_rnd_byte();
    fx_crossed_ray_fan_link(&f, l->random);
    f.length = 1.5f;
    f.tip_size = 0.3f;
    f.position = p;

    // Goes straight into slot 0 without a search, since this effect arms no other ring in the
    // pool.
    fx_ring_clear_arm(&w.rings[0], {.life = 28, .band = {64, 0, 64, 64}, .radius = 2.0f, .width = 0.0f, .growth = 1.0f},
                      p);
    fx_tilt_ring_trio_arm(w.tilt_rings, kTiltRings,
                          {.life = 24,
                           .delay_step = 4,
                           .colour_b = {0, 64, 96, 0},
                           .colour_a = {128, 128, 128, 128},
                           .growth_a = 1.2f,
                           .growth_b = 1.0f},
                          p);

    // Thrown straight up and down: the line stands untilted.
    fx_slash_sparks_throw(w.sprites, kSprites, w.tex[2],
                          {.count = kSprites,
                           .rising = kSprites / 2,
                           .life = 28,
                           .delay_base = 12,
                           .cell = 10,
                           .colour = {128, 128, 128, 128},
                           .size = 0.6f,
                           .growth = 0.0f,
                           .scatter = 210,
                           .speed_range = 220,
                           .speed = 1.2f},
                          p, 0.0f);

    // Uses the same cell and texture as the thrown sprites, and the same zero tilt, so that both
    // stand along one upright line.
    fx_cross_columns_arm(&w.columns,
                         {.life = 28,
                          .count = 50,
                          .cell = 10,
                          .rise = 2.2f,
                          .spread = 3.0f,
                          .half_width = 0.4f,
                          .colour = {128, 128, 128, 128}},
                         w.tex[2], l->random, p, 0.0f);

    // Life 30 from frame 32 ends around frame 62, well before kEndFrame at 81.
    fx_point_light_arm(&l->light, 30, 0, 0, {255, 128, 96, 255}, 3.0f, p);
}

// Arming precedes the ticks, so whatever is armed on a frame is also advanced on it. On kEndFrame
// the function returns before touching any record.
int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(w);
    if (frame == kImpactFrame) impact(l);
    fx_point_light_update(&l->light);
    // The dust needs the counter one higher than the frame used for the tests above; passing frame
    // would delay both dusts by one frame.
    fx_ground_burst_tick(&w.ground, frame + 1, FxEaseAngle::pi_age_over_life);
    fx_spin_sprites_tick(w.sprites, kSprites, FxEaseAngle::pi_age_over_life);
    fx_trail_tick(w.trails, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(w.rings, kRings);
    fx_crossed_ray_fan_tick(&w.fan);
    fx_cross_columns_tick(&w.columns, 1);
    fx_tilt_rings_tick(w.tilt_rings, kTiltRings);
    // Reports the hit on the frame impact ran, which ties the visible blow to the result the
    // timeline hands back.
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b054_work_size = kWorkSize;

void b054_prolog() {}

void b054_epilog() { fx_timeline_light_epilog(); }

int32_t b054_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
