// b067: a close-range blow: dust twice at the attacker's feet and a brown
// ribbon after its limb; at the target a large pale flash, four streak bursts
// yellow at the head and red at the tail, grey puffs, slate chips that fly out,
// fall and bounce once, and a short orange light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_debris.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_puff_blow.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Plays a close blow with a trail, puffs, streaks and flying chips on a frame timeline. start
// prepares the handles and the dust; tick arms the trail at frame 20, sets off the impact at frame
// 29 and otherwise just steps what is live. Members holds what is particular to this effect, while
// FxTimelineLayout adds the light and the random table and brings the block to kWorkSize. The
// frames must keep their order, since reaching kEndFrame ends the effect before anything else in
// that tick.
constexpr uint32_t kWorkSize = 15044;
constexpr int32_t kTextureCount = 7;  // a second handle of the last one follows them
constexpr int32_t kTextures[kTextureCount] = {43, 37, 45, 1, 22, 23, 24};
constexpr FxPointBind kPoints[2] = {{0, 23}, {1, 24}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kHandles = 8;
constexpr int32_t kNodes = 20;
constexpr int32_t kChips = 120;

constexpr int32_t kFirstDust = 16, kSecondDust = 30;
constexpr int32_t kTrailFrame = 20;
constexpr int32_t kImpactFrame = 29;
constexpr int32_t kEndFrame = 82;
constexpr int32_t kFirstChipTexture = 4;
constexpr float kImpactHeight = 15.0f;
// Fields not named here, such as the flash band and the streak lag, take the defaults that
// FxPuffBlowLook gives them.
constexpr FxPuffBlowLook kBlow = {
    .streak_red_base = 96,
    .streak_green_base = 96,
    .streak_head_blue = 32,
    .streak_tail_color = {160, 0, 0, 96},
    .streak_count = 25,
    .streak_half_width = 0.5f,
    .puff_life_base = 28,
    .puff_colour = {0x80, 0x80, 0x80, 80},
    .puff_jitter = true,
    .puff_growth = 0.4f,
    .puff_spread = 180,
};

constexpr FxDebrisThrow kChipThrow = {.colour = {96, 96, 176, 128}};

struct Members {
    FxTimelineHead head;
    uint32_t tex[kHandles];
    FxTrailPoint nodes[kNodes];
    FxTrail trail;
    FxRing halos[kFxPuffBlowHalos];
    FxSpinSprite puffs[kFxPuffBlowPuffs];
    FxDebris chips[kChips];
    FxStreakBurst streaks[kFxPuffBlowStreaks];
    FxGroundBurst ground;
};
using Layout = FxTimelineLayout<Members, kWorkSize>;
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    // Must follow the timeline start, which loads the seven handles. Slot 7 then repeats slot 6,
    // so the chip handles from slot 4 on stand for 22, 23, 24 and 24.
    l->w.tex[kHandles - 1] = l->w.tex[kHandles - 2];
    fx_ground_burst_start(&l->w.ground, l->w.head, kFirstDust, 1, kSecondDust, 0);
}

// The trail keeps its points in the nodes array of the same block and follows the owner, not the
// target.
void arm_trail(Layout* l) {
    fx_trail_arm(&l->w.trail, l->w.nodes, kNodes, l->w.tex[0], l->w.head.owner,
                 {.life = 20, .flags = 0, .colour_a = {60, 30, 10, 128}, .colour_b = {60, 30, 10, 64}});
}

void impact(Layout* l) {
    Members& m = l->w;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(m.head.target, &p);
    // The target gives x and z; the height is fixed for puffs, chips and light alike.
    p.y = kImpactHeight;

    fx_puff_blow_impact({m.halos, m.puffs, m.streaks, m.tex[1], m.tex[3], l->random}, kBlow, p);

    // Passes the address of slot 4, so the chip code sees the handles from there to the end of
    // tex. Reordering kTextures means moving kFirstChipTexture too.
    fx_debris_throw(m.chips, kChips, &m.tex[kFirstChipTexture], kChipThrow, p);

    fx_point_light_arm(&l->light, 16, 0, 0, {255, 192, 64, 255}, 3.5f, p);
}

int32_t tick(Layout* l) {
    Members& m = l->w;
    const int32_t frame = fx_timeline_frame(&m.head) + 1;
    // Leaves before any update, so frame 81 is the last one stepped.
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(l);
    if (frame == kImpactFrame) impact(l);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&m.ground, frame, FxEaseAngle::degrees_of_life);
    fx_trail_tick(&m.trail, 1, FxSplineSum::left_to_right);
    fx_debris_pool_tick(m.chips, kChips);
    fx_spin_sprites_tick(m.puffs, kFxPuffBlowPuffs, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(m.halos, kFxPuffBlowHalos);
    fx_streak_burst_tick(m.streaks, kFxPuffBlowStreaks);
    // The hit is reported in exactly one tick, the one that also filled the impact pools.
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b067_work_size = kWorkSize;

void b067_prolog() {}

void b067_epilog() { fx_timeline_light_epilog(); }

int32_t b067_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
