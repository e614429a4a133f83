// b074: dust rises twice at the attacker's feet; at the long blow a flash, a
// halo, a slowly turning star of rays, red bouncing sparks and a red light open
// at the target while rows of streak sprays are laid along the limb's path; a
// last dust burst rises later.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_path_spawner.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

// Runs a single long blow from one work block: start prepares the timeline and three dust
// triggers, and tick counts frames, arms the blow at 42 and ends at 130. Two kinds of effect begin
// in blow. The rays, rings, sparks and light get the target's centre as it is on that frame, while
// the spawner gets the attacker and a point on it, and goes on laying sprays into their pool on
// later ticks. The updaters run from the first tick, so they count on unarmed entries staying idle
// until frame 42.
constexpr uint32_t kWorkSize = 13924;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr FxPointBind kPoints[3] = {{0, 23}, {1, 67}, {2, 69}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 3};
constexpr int32_t kSparks = 100;
constexpr int32_t kNodes = 20;
constexpr uint32_t kNodeSpare = 144;
constexpr int32_t kHalos = 3;
constexpr uint32_t kHaloSpare = 352;
constexpr int32_t kStreaks = 8;
constexpr int32_t kSprays = 30;

constexpr FxGroundTrigger kDust[3] = {{20, 1}, {38, 0}, {92, 0}};
constexpr int32_t kBlowFrame = 42;
constexpr int32_t kEndFrame = 130;
constexpr int32_t kPathPoint = 2;
constexpr float kImpactHeight = 17.0f;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    uint8_t node_spare[kNodeSpare];
    FxRing halos[kHalos];
    uint8_t halo_spare[kHaloSpare];
    FxRayBurst rays;
    FxStreakBurst bursts[kStreaks];
    FxStreakSpray sprays[kSprays];
    FxPathSpawner spawner;
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// The members must add up to exactly 13924 bytes, spare arrays and padding included, because that
// is the size announced in b074_work_size.
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kDust);
}

void arm_spawner(Work* w) {
    // The spawner's tick gets nothing but the spawner, so the pool, nodes and attacker it works
    // with are set here. With 8 frames of laying and 24 of spray life, the last spray ends at
    // about 42 + 8 + 24 = frame 74, long before 130.
    fx_path_sprays_arm(&w->spawner,
                       {.life = 8,
                        .spray_life = 24,
                        .spray_delay = 0,
                        .texture = w->tex[2],
                        .head_color = {128, 32, 48, 128},
                        .tail_color = {128, 32, 48, 16},
                        .lag = 8,
                        .length = 0.35f,
                        .rise = 7.0f,
                        .half_width = 1.5f,
                        .history_length = 3,
                        .point = kPathPoint,
                        .mask = w->head.owner},
                       w->sprays, kSprays, w->nodes, kNodes, w->random);
}

void blow(Work* w) {
    arm_spawner(w);
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    c.y = kImpactHeight;

    // The spin is pi / 100, or 1.8 degrees, and on y alone, so the star turns about the upright
    // axis.
    fx_ray_burst_arm(&w->rays,
                     {.life = 25,
                      .tip = {0, 0, 192, 0},
                      .centre = {128, 128, 128, 192},
                      .rays = 80,
                      .reach = 2.8f,
                      .half_width = 1.0f,
                      .spin = {0.0f, 0.031415924f, 0.0f}},
                     w->random, c);

    // Each ring has its own null check, so a full pool drops that ring and leaves the rest of the
    // blow intact.
    FxRing* flash = fx_pool_take(w->halos, kHalos);
    if (flash != nullptr)
        fx_ring_arm(flash,
                    {.life = 7, .delay = 2, .band = {0, 0, 0, 0}, .radius = 40.0f, .width = 0.0f, .growth = 0.0f}, c);
    // Members left out of these lists take the struct's defaults; writing flags = 0 fixes the
    // halo's flags whatever that default is.
    FxRing* halo = fx_pool_take(w->halos, kHalos);
    if (halo != nullptr)
        fx_ring_arm(
            halo, {.life = 28, .flags = 0, .band = {64, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.0f}, c);

    // The throw asks for as many sparks as the pool holds, 100, which fits because the blow comes
    // once.
    fx_bouncing_sparks_throw(w->sparks, kSparks, w->tex[1],
                             {.count = kSparks,
                              .life = 28,
                              .life_mask = 7,
                              .colour = {192, 32, 64, 128},
                              .size = 1.6f,
                              .growth = -0.03f,
                              .gravity = -0.06f,
                              .rise = 0.8f,
                              .spread = 210},
                             c);

    fx_point_light_arm(&w->light, 30, 2, 0, {255, 48, 96, 255}, 3.5f, c);
}

int32_t tick(Work* w) {
    // A head that reads 41 makes this frame 42. The tests below are for equality, so an event
    // happens only if the count lands on its exact number.
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kBlowFrame) blow(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame, FxEaseAngle::degrees_of_life);
    fx_sprite_pool_tick(w->sparks, kSparks);
    // Runs before the spray tick, so sprays laid on this frame also take their first step on it.
    fx_path_spawner_tick(&w->spawner);
    fx_streak_burst_tick(w->bursts, kStreaks);
    fx_streak_spray_tick(w->sprays, kSprays);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(&w->rays, 1);
    return frame == kBlowFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b074_work_size = kWorkSize;

void b074_prolog() {}

void b074_epilog() { fx_timeline_light_epilog(); }

int32_t b074_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
