// b051 and b062, one module entered under two names: dust rises twice round
// the attacker and a ribbon trails two of its joints; at the blow a white
// flash lights the target, four sprays of streaks, pale spinning puffs and
// eighty grey chips that fly up, bounce once and vanish burst from it under a
// warm light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_debris.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_puff_blow.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

constexpr uint32_t kWorkSize = 15044;
constexpr int32_t kTextureCount = 8;
// Texture 24 is taken once; the last handle is a copy of it.
constexpr int32_t kTexturesTaken = 7;
// Entry 0 goes to the ribbon, 1 and 3 to the blow's flash, puffs and streaks, and 4 onwards to the
// chips, so the order must be kept.
constexpr int32_t kTextures[kTexturesTaken] = {43, 37, 45, 1, 22, 23, 24};
constexpr FxPointBind kPoints[2] = {{0, 26}, {1, 27}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTexturesTaken, kPoints, 2};
constexpr uint8_t kTrailPoints = 20;
// This count and those of the spin sprites and streak bursts come from the puff blow's own
// constants, because fx_puff_blow_impact gets bare pointers without lengths. Smaller arrays would
// let it write past their ends.
constexpr int32_t kRingPair = kFxPuffBlowHalos;
constexpr uint32_t kUnused = 528;
constexpr int32_t kSpinSprites = kFxPuffBlowPuffs;
// The size of the pool, not the number of chips thrown.
constexpr int32_t kChips = 120;
constexpr int32_t kStreakBursts = kFxPuffBlowStreaks;
// From here tex holds the handles of 22, 23 and 24, then the copy of 24 in slot 7.
constexpr int32_t kFirstChipTexture = 4;

constexpr int32_t kTrailFrame = 19;
constexpr int32_t kBlowFrame = 28;
constexpr int32_t kEndFrame = 79;
// With frame + 1 passed by tick, the dust starts on frames 15 and 29, the second one tick after
// the blow.
constexpr int32_t kFirstDust = 16, kSecondDust = 30;  // compared with the counter after its raise
constexpr float kBlowHeight = 15.0f;
constexpr FxPuffBlowLook kBlow = {
    .streak_red_base = 96,
    .streak_green_base = 96,
    .streak_head_blue = 32,
    .streak_tail_color = {160, 0, 0, 96},
    .streak_count = 25,
    .streak_half_width = 0.5f,
    .puff_life_base = 28,
    .puff_colour = {128, 128, 128, 80},
    .puff_jitter = true,
    .puff_growth = 0.4f,
    .puff_spread = 180,
};

// Only the colour is chosen here; the other settings keep the defaults of FxDebrisThrow, so a
// change to those changes this effect too.
constexpr FxDebrisThrow kChipThrow = {.colour = {112, 112, 128, 128}};

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[2];
    FxRing rings[kRingPair];
    uint8_t unused[kUnused];
    FxSpinSprite spin_sprites[kSpinSprites];
    FxDebris chips[kChips];
    FxStreakBurst streaks[kStreakBursts];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    // Must follow the timeline start, which takes the seven textures; copied earlier, slot 7 would
    // not hold the handle of 24.
    l->tex[kTextureCount - 1] = l->tex[kTexturesTaken - 1];
    fx_ground_burst_start(&l->ground, l->head, kFirstDust, 1, kSecondDust, 0);
}

void arm_trail(Layout* l) {
    fx_trail_arm(&l->trails[0], l->trail_points, kTrailPoints, l->tex[0], l->head.owner,
                 {.life = 20, .flags = 0, .colour_a = {40, 30, 10, 128}, .colour_b = {40, 30, 10, 64}});
}

// Reads the target's centre once and replaces its height with 15, then gives the same point to the
// puff blow, the chips and the light so that they burst from one place.
void blow(Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &p);
    p.y = kBlowHeight;

    fx_puff_blow_impact({l->rings, l->spin_sprites, l->streaks, l->tex[1], l->tex[3], l->random}, kBlow, p);
    fx_debris_throw(l->chips, kChips, &l->tex[kFirstChipTexture], kChipThrow, p);
    fx_point_light_arm(&l->light, 16, 0, 0, {255, 192, 64, 255}, 3.5f, p);
}

// Arming comes before the updates, so the ribbon and the blow get their first update on the frame
// they start. The hit is answered on frame 28 alone, and frame 79 finishes before anything is
// updated.
int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(l);
    const bool hit = frame == kBlowFrame;
    if (hit) blow(l);
    fx_point_light_update(&l->light);
    fx_ground_burst_tick(&l->ground, frame + 1, FxEaseAngle::pi_age_over_life);
    fx_trail_tick(l->trails, 1, FxSplineSum::linear_term_first);
    fx_debris_pool_tick(l->chips, kChips);
    fx_spin_sprites_tick(l->spin_sprites, kSpinSprites, FxEaseAngle::pi_age_over_life);
    fx_ring_pool_tick(l->rings, kRingPair);
    fx_streak_burst_tick(l->streaks, kStreakBursts);
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

// Both public names run this one body. What changes from tick to tick is kept in the caller's work
// block, so the two need separate blocks if they run at once.
int32_t chip_blow_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }

}  // namespace

// Both names use the same Layout, so the two sizes must stay equal.
extern const uint32_t b051_work_size = kWorkSize;
extern const uint32_t b062_work_size = kWorkSize;

void b051_prolog() {}
void b051_epilog() { fx_timeline_light_epilog(); }
int32_t b051_main(void* work, int32_t command) { return chip_blow_main(work, command); }

void b062_prolog() {}
void b062_epilog() { fx_timeline_light_epilog(); }
int32_t b062_main(void* work, int32_t command) { return chip_blow_main(work, command); }
