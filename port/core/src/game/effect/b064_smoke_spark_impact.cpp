// b064: dust twice at the attacker's feet; at the blow a flash, four warm
// streak bursts, grey smoke puffs that swell and drift, sparks flung up that
// fall and bounce, and a short warm light at the target.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_puff_blow.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

// Runs a timed impact effect inside one fixed-size block of work memory. fx_timeline_main receives
// start and tick: start sets up the timeline and the dust, and tick compares the frame number with
// the constants below, fires impact once and then advances the pools. Impact only fills pools and
// arms the light; their movement comes from the update calls in tick. The texture handles and the
// random table in the block are shared by the particle kinds.
constexpr uint32_t kWorkSize = 14088;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {43, 7, 45, 1, 38};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, nullptr, 0};
constexpr int32_t kHalos = kFxPuffBlowHalos;
constexpr uint32_t kSpare = 528;
constexpr int32_t kPuffs = kFxPuffBlowPuffs;
constexpr int32_t kSparks = 120;
constexpr int32_t kStreaks = kFxPuffBlowStreaks;

constexpr int32_t kFirstDust = 15, kSecondDust = 34;
constexpr int32_t kImpactFrame = 33;
constexpr int32_t kEndFrame = 90;
constexpr float kImpactHeight = 15.0f;
constexpr FxPuffBlowLook kBlow = {
    .flash_band = {0x40, 0x40, 0x00, 0x40},
    .streak_red_base = 0x80,
    .streak_green_base = 0x40,
    .streak_head_blue = 0x30,
    .streak_head_alpha = 0x80,
    .streak_tail_color = {0xA0, 0x60, 0x30, 0x60},
    .streak_count = 25,
    .streak_lag = 9,
    .streak_half_width = 0.5f,
    .puff_life_base = 28,
    .puff_colour = {0x80, 0x80, 0x80, 0x50},
    .puff_jitter = true,
    .puff_growth = 0.4f,
    .puff_spread = 180,
};

// The members must add up to exactly kWorkSize, spare bytes included. A change to a pool's count
// needs an equal and opposite change in spare, or the assertion below fails.
struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kHalos];
    uint8_t spare[kSpare];
    FxSpinSprite puffs[kPuffs];
    FxSprite sparks[kSparks];
    FxStreakBurst streaks[kStreaks];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    // Comes first because the dust is set up from the head, and impact later reads the handles
    // loaded for kDesc.
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kFirstDust, 1, kSecondDust, 0);
}

void impact(Work* w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    // Replaces the height found for the target, so only its x and z steer where the blow lands.
    c.y = kImpactHeight;

    fx_puff_blow_impact({w->halos, w->puffs, w->streaks, w->tex[1], w->tex[3], w->random}, kBlow, c);

    // A spark shrinks by 0.03 a step from 1.8, so after 28 steps it still measures 0.96.
    fx_bouncing_sparks_throw(w->sparks, kSparks, w->tex[4],
                             {.count = kSparks,
                              .life = 28,
                              .life_mask = 15,
                              .flags = kFxSpriteBounce | kFxSpriteNoFade,
                              .colour = {0xC0, 0x60, 0x40, 0x80},
                              .size = 1.8f,
                              .growth = -0.03f,
                              .gravity = -0.05f,
                              .rise = 0.3f},
                             c);

    fx_point_light_arm(&w->light, 16, 0, 0, {0xFF, 0xC0, 0x40, 0xFF}, 3.5f, c);
}

int32_t tick(Work* w) {
    // Counting starts at one: a timeline frame of 32 makes this 33 and sets off the impact.
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    // Placed before the updates, so new particles get their first step in the same tick that
    // reports the hit.
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame, FxEaseAngle::degrees_of_life);
    fx_sprite_pool_tick(w->sparks, kSparks);
    fx_spin_sprites_tick(w->puffs, kPuffs, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_streak_burst_tick(w->streaks, kStreaks);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b064_work_size = kWorkSize;

void b064_prolog() {}

void b064_epilog() { fx_timeline_light_epilog(); }

int32_t b064_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
