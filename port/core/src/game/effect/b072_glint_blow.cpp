// b072: dust twice at the attacker's feet; at the blow a pale flash with a
// violet rim, four purple streak bursts, pink puffs that spread and swell, grey
// glints that flicker as they fly out fast and slow down, and a yellow light
// that starts a little later.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_anim_sprites.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_puff_blow.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"

namespace {

// Plays one hit as a frame script: the entry point hands start and tick to the timeline driver,
// which runs them on a Layout laid over the caller's work block. Tick compares a frame count with
// fixed numbers, fires impact at frame 29, then advances the pools that impact has filled. Arming
// comes before updating within a frame, so new sprites get their first step at once. The hit code
// is returned on the impact frame alone, and frame 78 ends the effect before any update.
constexpr uint32_t kWorkSize = 11700;
constexpr int32_t kTextureCount = 7;  // a second handle of the last one follows them
constexpr int32_t kTextures[kTextureCount] = {43, 37, 45, 56, 22, 23, 24};
constexpr FxPointBind kPoints[1] = {{0, 47}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 1};
constexpr int32_t kHandles = 8;
constexpr int32_t kGlints = 80;

constexpr int32_t kFirstDust = 16, kSecondDust = 33;
constexpr int32_t kImpactFrame = 29;
constexpr int32_t kEndFrame = 78;
constexpr int32_t kImpactGlints = 60;
constexpr float kImpactHeight = 15.0f;
constexpr FxPuffBlowLook kBlow = {
    .streak_red_base = 64,
    .streak_green_base = 16,
    .streak_head_blue = 96,
    .streak_tail_color = {96, 0, 128, 96},
    .streak_count = 30,
    .streak_half_width = 0.9f,
    .puff_life_base = 26,
    .puff_colour = {255, 128, 192, 128},
    .puff_jitter = false,
    .puff_growth = 0.35f,
    .puff_spread = 170,
};

struct Members {
    FxTimelineHead head;
    uint32_t tex[kHandles];
    FxRing halos[kFxPuffBlowHalos];
    FxSpinSprite puffs[kFxPuffBlowPuffs];
    FxAnimSprite glints[kGlints];
    FxStreakBurst streaks[kFxPuffBlowStreaks];
    FxGroundBurst ground;
};
using Layout = FxTimelineLayout<Members, kWorkSize>;
// A change to a pool count or a member stops the build here unless the layout still comes to 11700
// bytes, the size exported as b072_work_size.
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    // Slot 7 gets a copy of slot 6; the copy stays after fx_timeline_start so that it reads the
    // handle that call leaves there.
    l->w.tex[kHandles - 1] = l->w.tex[kHandles - 2];
    fx_ground_burst_start(&l->w.ground, l->w.head, kFirstDust, 1, kSecondDust, 0);
}

void impact(Layout* l) {
    Members& m = l->w;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(m.head.target, &p);
    // Only x and z come from the target; the height is overwritten, so this has to follow
    // fx_mask_center.
    p.y = kImpactHeight;

    fx_puff_blow_impact({m.halos, m.puffs, m.streaks, m.tex[1], m.tex[3], l->random}, kBlow, p);

    for (int32_t i = 0; i < kImpactGlints; ++i) {
        FxAnimSprite* g = fx_pool_take(m.glints, kGlints);
        // A full pool costs only this glint, and no random draws are spent on it.
        if (g == nullptr) continue;
        g->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        // Delay is 0 to 7 and life 20 to 27, so the slowest glint needs 7 + 27 = 34 frames and,
        // from frame 29, is done near 63, before the end at 78.
        g->life = g->life_total = static_cast<uint8_t>(20 + (fx_rnd_byte() & 7));
        g->flags = kFxAnimBounce | kFxAnimEased;
        g->colour = {128, 128, 128, 128};
        g->size = 2.8f;
        g->growth = 0.0f;
        g->gravity = 0.0f;
        g->ease_bias = 1.3f;
        g->position = p;
        g->velocity.x = fx_rnd_spread(410, 0.0f);
        g->velocity.y = fx_rnd_spread(410, 0.0f);
        g->velocity.z = fx_rnd_spread(410, 0.0f);
    }

    fx_point_light_arm(&l->light, 18, 3, 0, {255, 255, 64, 255}, 3.5f, p);
}

int32_t tick(Layout* l) {
    Members& m = l->w;
    const int32_t frame = fx_timeline_frame(&m.head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kImpactFrame) impact(l);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&m.ground, frame, FxEaseAngle::degrees_of_life);
    fx_anim_sprites_tick(m.glints, kGlints);
    fx_spin_sprites_tick(m.puffs, kFxPuffBlowPuffs, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(m.halos, kFxPuffBlowHalos);
    fx_streak_burst_tick(m.streaks, kFxPuffBlowStreaks);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b072_work_size = kWorkSize;

void b072_prolog() {}

void b072_epilog() { fx_timeline_light_epilog(); }

int32_t b072_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
