// b057: dust rings the attacker, grey motes spray from it, a ribbon trails its
// joints while it leaves fading afterimages, and at the blow a star of rays
// turns at the target under a disc and a flash, sprites fly both ways along a
// tilted line, crossed streaks stand up and a warm light shines; the dust rings
// the attacker again after the blow.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_afterimage.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_slash_sparks.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Runs four stages on one frame counter: dust, a spray of motes from the attacker, a ribbon with
// afterimages, and the impact at the target. fx_timeline_main is handed start and tick; tick arms
// each stage on its frame and then advances all the records in Layout. The motes and the impact
// sprites come from one pool, so their timing is linked. The ribbon, the afterimages and the motes
// read the attacker from the head, while the impact reads the target.
constexpr uint32_t kWorkSize = 13272;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 7, 45, 56};
constexpr FxPointBind kPoints[2] = {{0, 61}, {1, 64}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
// Shared by 50 motes and 100 impact sprites, which together exceed 140. The impact therefore
// counts on motes having freed their slots: they start 20 frames earlier and have lives of 16 to
// 23.
constexpr int32_t kSprites = 140;
constexpr int32_t kSpray = 50;
constexpr int32_t kBlowSprites = 100;
constexpr int32_t kTrailPoints = 20;
constexpr int32_t kRings = 3;

constexpr int32_t kSprayFrame = 31;
constexpr int32_t kTrailFrame = 39;
constexpr int32_t kImpactFrame = 51;
constexpr int32_t kEndFrame = 93;
// The dusts fall on frames 15 and 52, the second one frame after the blow.
constexpr int32_t kFirstDust = 16, kSecondDust = 53;  // compared with the counter after its raise
// Passed for both dusts, where b053 to b055 pass 1 for the first and 0 for the second.
constexpr uint8_t kFullRing = 2;
constexpr float kImpactHeight = 15.0f;
constexpr float kTilt = 0.5235988f;  // 30 degrees about z, times the facing

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSpinSprite sprites[kSprites];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[2];
    FxRing rings[kRings];
    FxRayBurst rays;
    FxCrossColumns columns;
    FxAfterimage afterimage;
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// The head has to be set up before the dust is started with it.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->ground, l->head, kFirstDust, kFullRing, kSecondDust, kFullRing);
}

// A sprite record cleared but for its position, which a monster that gives none leaves as it was.
FxSpinSprite* take_sprite(Layout* l) {
    FxSpinSprite* s = fx_pool_take(l->sprites, kSprites);
    if (s == nullptr) return nullptr;
    // Saved before the memset and put back after it. The value may be left over from the slot's
    // previous use; it remains in force if the later position query writes nothing.
    const Vec kept = s->position;
    std::memset(s, 0, sizeof(*s));
    s->position = kept;
    return s;
}

// Arms up to 50 motes in one frame; the random delays make them appear over several. A null from
// take_sprite skips that mote and draws no random numbers for it.
void spray(Layout* l) {
    for (int32_t i = 0; i < kSpray; ++i) {
        FxSpinSprite* s = take_sprite(l);
        if (s == nullptr) continue;
        const uint32_t r1 = fx_rand(), r2 = fx_rand(), r3 = fx_rand();
        // Bits 4 to 6 of the draw, giving a delay of 0 to 7 frames.
        s->delay = static_cast<uint8_t>(((r1 & 0xFF) >> 4) & 7);
        // The low three bits never overlap 16, so the OR acts as an addition and gives 16 to 23: a
        // draw of 0xB5 yields 11, & 7 leaves 3, and | 16 makes 19.
        s->life = s->total = static_cast<uint8_t>((((r2 & 0xFF) >> 4) & 7) | 16);
        s->flags = static_cast<uint8_t>(r3 & 0x30);
        s->texture = l->tex[3];
        s->colour = {144, 144, 144, 128};
        s->size = 0.2f;
        s->growth = 0.4f;
        // Writes straight into the record, which is why take_sprite keeps the old position.
        fx_mask_position(l->head.owner, &s->position);
        s->velocity.x = fx_rnd_spread(120, 0.0f);
        s->velocity.y = fx_rnd_spread(210, 0.0f);
        s->velocity.z = fx_rnd_spread(120, 0.0f);
    }
}

// Both follow the attacker and are armed 12 frames before the blow, so that they cover the swing
// leading up to it.
void arm_trail_and_afterimages(Layout* l) {
    fx_trail_arm(&l->trails[0], l->trail_points, kTrailPoints, l->tex[0], l->head.owner,
                 {.life = 28, .colour_a = {128, 128, 128, 96}, .colour_b = {16, 16, 192, 64}});

    FxAfterimage& a = l->afterimage;
    std::memset(&a, 0, sizeof a);
    // Compared with frame + 1: 40 is reached in the very tick that arms this record (frame 39),
    // and 52 on the impact frame, 51. Arming later than frame 39 would miss the start of the
    // range.
    a.first_frame = 40;
    a.last_frame = 52;
    a.mask = l->head.owner;
    a.life = 9;
    a.step_mask = 3;
    a.colour_from = {128, 128, 128, 128};
    a.colour_to = {128, 128, 128, 0};
}

// What the blow opens at the target besides its sprites and light.
constexpr FxRayBurstArm kStar = {.life = 23, .tip = {128, 0, 96, 0}, .centre = {128, 128, 128, 128}, .rays = 55,
                                 .rise = 0.8f, .reach = 1.5f, .half_width = 0.7f, .spin = {0.0f, 0.031415924f, 0.0f}};
constexpr FxRingArm kDisc = {.life = 23, .band = {128, 64, 0, 64}, .radius = 0.0f, .width = 1.5f, .growth = 1.0f};
constexpr FxRingArm kFlash = {
    .life = 9, .delay = 1, .band = {0, 0, 0, 0}, .radius = 45.0f, .width = 0.0f, .growth = 0.0f};
constexpr FxCrossColumnsArm kColumns = {
    .life = 24, .count = 40, .cell = 12, .rise = 2.8f, .spread = 2.0f, .half_width = 0.3f, .colour = {96, 96, 192, 96}};

// Slot 0 of the rings is for the disc, and the flash searches the slots behind it. The rays and
// columns are single records that a second call would overwrite.
void impact(Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &p);
    p.y = kImpactHeight;
    // Used for both the sprites and the columns, so that they lie along the same line: 30 degrees
    // for a facing of 1, -30 for -1.
    const float tilt = l->head.facing * kTilt;

    fx_ray_burst_arm(&l->rays, kStar, l->random, p);
    fx_ring_clear_arm(&l->rings[0], kDisc, p);
    fx_ring_pool_arm(&l->rings[1], kRings - 1, kFlash, p);

    // Half of the 100 rise and the rest go the other way along the line. Growth of -0.04 over 24
    // frames takes 0.96 from 1.2, so a sprite ends at 0.24 rather than below zero.
    fx_slash_sparks_throw(l->sprites, kSprites, l->tex[2],
                          {.count = kBlowSprites,
                           .rising = kBlowSprites / 2,
                           .life = 24,
                           .delay_base = 8,
                           .cell = 11,
                           .colour = {128, 64, 0, 128},
                           .size = 1.2f,
                           .growth = -0.04f,
                           .scatter = 220,
                           .speed_range = 220,
                           .speed = 1.3f},
                          p, tilt);

    fx_cross_columns_arm(&l->columns, kColumns, l->tex[2], l->random, p, tilt);

    fx_point_light_arm(&l->light, 30, 0, 0, {255, 128, 96, 255}, 3.5f, p);
}

// The three tests are separate ifs on exact frame values, so a stage fires once as the counter
// passes. The end test returns before any record is touched.
int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kSprayFrame) spray(l);
    if (frame == kTrailFrame) arm_trail_and_afterimages(l);
    if (frame == kImpactFrame) impact(l);
    fx_point_light_update(&l->light);
    fx_ground_burst_tick(&l->ground, frame + 1, FxEaseAngle::pi_age_over_life);
    // Has to follow the arming above, because the first afterimage step falls in that same tick.
    fx_afterimage_step(l->afterimage, frame + 1);
    fx_spin_sprites_tick(l->sprites, kSprites, FxEaseAngle::pi_age_over_life);
    fx_trail_tick(l->trails, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(l->rings, kRings);
    fx_ray_burst_tick(&l->rays, 1);
    fx_cross_columns_tick(&l->columns, 1);
    // Signals the hit on the frame the impact was armed, and asks to continue on the others.
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b057_work_size = kWorkSize;

void b057_prolog() {}

void b057_epilog() { fx_timeline_light_epilog(); }

int32_t b057_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
