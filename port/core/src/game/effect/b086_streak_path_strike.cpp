// b086: as the attacker strikes, rows of red streak sprays are laid along the
// path of its limb; at the target a slowly turning star of rays, a flash and a
// halo, four red streak bursts one after another, red sparks and a warm light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_path_spawner.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

// Plays a fixed timeline in which two frames matter: one arms a spawner that lays sprays along a
// limb's path, and two frames later the impact fills the effects at the target. tick reads the
// frame number, arms what is due and then steps the stored effects, armed or not. The spawner is
// given the sprays, the path nodes and the random bytes of the same Work block, so they have to
// stay in place while it runs. The impact effects share one centre and draw their slots from small
// pools.
constexpr uint32_t kWorkSize = 7560;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr FxPointBind kPoints[3] = {{0, 23}, {1, 25}, {2, 26}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 3};
constexpr int32_t kSparks = 75;
constexpr int32_t kNodes = 20;
constexpr int32_t kHalos = 2;
constexpr uint32_t kSpare = 352;
constexpr int32_t kStreaks = 8;
constexpr int32_t kSprays = 30;

// With a life of 7 from here, the spawner is still at work when the impact comes on frame 41.
constexpr int32_t kSpawnFrame = 39;
constexpr int32_t kImpactFrame = 41;
constexpr int32_t kEndFrame = 92;
// The number of the point the spawner follows, given in kPoints as the pair {2, 26}; the two have
// to be changed together.
constexpr int32_t kPathPoint = 2;
constexpr float kImpactHeight = 17.0f;
// Head and tail share one red and differ only in alpha, 128 against 16, so a streak thins to an
// eighth along its length.
constexpr FxRgba kRedHead = {0x80, 0x20, 0x30, 0x80};
constexpr FxRgba kRedTail = {0x80, 0x20, 0x30, 0x10};

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxRing halos[kHalos];
    uint8_t spare[kSpare];
    FxRayBurst rays;
    FxStreakBurst streaks[kStreaks];
    FxStreakSpray sprays[kSprays];
    FxPathSpawner spawner;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// The size is stated by hand in kWorkSize, which also goes to kDesc and b086_work_size. A changed
// array length stops the build here until that number is updated.
static_assert(sizeof(Work) == kWorkSize);

void arm_spawner(Work* w) {
    fx_path_sprays_arm(&w->spawner,
                       {.life = 7,
                        .spray_life = 28,
                        .spray_delay = 4,
                        .texture = w->tex[2],
                        .head_color = kRedHead,
                        .tail_color = kRedTail,
                        .lag = 6,
                        .length = 0.35f,
                        .rise = 7.0f,
                        .half_width = 1.8f,
                        .history_length = 3,
                        .point = kPathPoint,
                        .mask = w->head.owner},
                       w->sprays, kSprays, w->nodes, kNodes, w->random);
}

void impact(Work* w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    // The height from the mask is replaced by a fixed 17, so the burst does not rise or sink with
    // the target's centre. The calls below all use this c.
    c.y = kImpactHeight;

    fx_ray_burst_arm(&w->rays,
                     {.life = 25,
                      .tip = {0x00, 0x00, 0xC0, 0x00},
                      .centre = {0x80, 0x80, 0x80, 0xC0},
                      .rays = 80,
                      .reach = 2.8f,
                      .half_width = 1.0f,
                      .spin = {0.0f, 0.0314159244f, 0.0f}},
                     w->random, c);

    // Flash and halo need one slot each, and the pool has just two. The flash asks first, so if
    // only one slot is free it is the halo that goes missing.
    FxRing* flash = fx_pool_take(w->halos, kHalos);
    if (flash != nullptr)
        fx_ring_arm(flash,
                    {.life = 7, .delay = 2, .band = {0, 0, 0, 0}, .radius = 40.0f, .width = 0.0f, .growth = 0.0f}, c);
    FxRing* halo = fx_pool_take(w->halos, kHalos);
    if (halo != nullptr)
        fx_ring_arm(halo, {.life = 27, .band = {0x40, 0x80, 0x00, 0x40}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f},
                    c);

    // The delays come out as 0, 2, 4 and 6, which sets the bursts off in turn. The last one is
    // over after 6 + 22 = 28.
    for (int32_t k = 0; k < 4; ++k) {
        FxStreakBurst* s = fx_pool_take(w->streaks, kStreaks);
        // A full pool costs only this burst. The random byte for first is drawn after this test,
        // so a skipped burst does not use one up.
        if (s == nullptr) continue;
        fx_streak_burst_fill(s,
                             {.life = 22,
                              .delay = static_cast<uint8_t>(2 * k),
                              .life_length = 22,
                              .flags = kFxStreakCompareAlways,
                              .texture = w->tex[2],
                              .head_color = kRedHead,
                              .tail_color = kRedTail,
                              .count = 60,
                              .first = fx_rnd_byte(),
                              .cell = 11,
                              .lag = 12,
                              .length = 1.8f,
                              .half_width = 1.5f,
                              .width_growth = 0.02f,
                              .pos = c},
                             w->random);
    }

    // The throw asks for as many sparks as there are slots, so kSparks sets both the storage and
    // the size of the shower.
    fx_bouncing_sparks_throw(w->sparks, kSparks, w->tex[1],
                             {.count = kSparks,
                              .life = 32,
                              .colour = {0xC0, 0x20, 0x40, 0x80},
                              .size = 1.8f,
                              .growth = -0.02f,
                              .gravity = -0.06f,
                              .rise = 0.5f},
                             c);

    fx_point_light_arm(&w->light, 30, 0, 0, {0xFF, 0x80, 0x60, 0xFF}, 3.5f, c);
}

int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    // Frames 41 to 91 leave the impact 51 updates, enough for its longest life, the sparks' 32. No
    // effect is stepped on frame 92 itself.
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kSpawnFrame) arm_spawner(w);
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(w->sparks, kSparks);
    // The spawner goes before the sprays, so a spray laid in this call is also stepped in this
    // call.
    fx_path_spawner_tick(&w->spawner);
    fx_streak_burst_tick(w->streaks, kStreaks);
    fx_streak_spray_tick(w->sprays, kSprays);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(&w->rays, 1);
    // Frame 41 alone answers with a hit, in the call that armed the impact.
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b086_work_size = kWorkSize;

void b086_prolog() {}

void b086_epilog() { fx_timeline_light_epilog(); }

int32_t b086_main(void* work, int32_t command) {
    // Setup needs nothing beyond the timeline's own start, so a lambda binds kDesc to it.
    return fx_timeline_main<Work>(work, command, [](Work* w) { fx_timeline_start(w, kDesc); }, tick);
}
