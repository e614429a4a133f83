// b077: dust twice at the attacker's feet and two blows; before each, rows of
// red streak sprays are laid along the path of one of its limbs, and at each a
// flash, a halo, a turning star of blue rays, bouncing red sparks and an orange
// light open at the target.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_path_spawner.h"
#include "port/core/src/game/fxkit/fx_spark_star_hit.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

// Pairs each of two blows with a path that starts slightly before it: arm_path at 29 and 55,
// impact at 30 and 57. The path part follows the attacker through one spawner and a spray pool,
// while the impact part reads the target's centre and supplies the rings, rays, sparks and light
// to the shared hit routine. Tick holds the schedule of both, arming first and updating
// afterwards, and reports a hit on the two impact frames only.
constexpr uint32_t kWorkSize = 15716;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr FxPointBind kPoints[2] = {{0, 53}, {1, 43}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kNodes = 20;
constexpr int32_t kSprays = 30;

constexpr int32_t kFirstDust = 14, kSecondDust = 32;
constexpr int32_t kFirstPath = 29, kSecondPath = 55;
constexpr int32_t kFirstBlow = 30, kSecondBlow = 57;
constexpr int32_t kEndFrame = 103;
constexpr float kImpactHeight = 13.0f;
constexpr FxSparkStarLook kHit = {.flash_delay = 1, .ray_tip = {0, 32, 192, 0}};

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kFxSparkStarHalos];
    FxRayBurst rays[kFxSparkStarRays];
    FxSprite sparks[kFxSparkStarSparks];
    FxTrailPoint nodes[kNodes];
    FxStreakSpray sprays[kSprays];
    // One spawner serves both paths: the first lays for 6 frames from 29, to about 35, so it has
    // finished when frame 55 arms it anew.
    FxPathSpawner spawner;
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kFirstDust, 1, kSecondDust, 0);
}

// The point is an index in kPoints, 0 for {0, 53} and 1 for {1, 43}, so each blow traces a
// different place on the attacker.
void arm_path(Work* w, uint8_t point) {
    // A spray life of 28 carries the first path's last sprays to about 35 + 28 = 63, past frame
    // 55, so both paths share the 30 slots for a while.
    fx_path_sprays_arm(&w->spawner,
                       {.life = 6,
                        .spray_life = 28,
                        .spray_delay = 0,
                        .texture = w->tex[2],
                        .head_color = {128, 32, 48, 128},
                        .tail_color = {128, 32, 48, 16},
                        .lag = 7,
                        .length = 0.55f,
                        .rise = 6.0f,
                        .half_width = 1.8f,
                        .history_length = 4,
                        .point = point,
                        .mask = w->head.owner},
                       w->sprays, kSprays, w->nodes, kNodes, w->random);
}

void impact(Work* w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    c.y = kImpactHeight;

    fx_spark_star_hit({w->halos, w->rays, w->sparks, w->tex[1], w->random, &w->light}, kHit, c);
}

int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kFirstPath) arm_path(w, 0);
    if (frame == kSecondPath) arm_path(w, 1);
    if (frame == kFirstBlow || frame == kSecondBlow) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame, FxEaseAngle::degrees_of_life);
    fx_sprite_pool_tick(w->sparks, kFxSparkStarSparks);
    fx_ring_pool_tick(w->halos, kFxSparkStarHalos);
    fx_ray_burst_tick(w->rays, kFxSparkStarRays);
    fx_streak_spray_tick(w->sprays, kSprays);
    // Comes after the spray tick, so a spray laid now waits until the next frame for its first
    // step.
    fx_path_spawner_tick(&w->spawner);
    return frame == kFirstBlow || frame == kSecondBlow ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b077_work_size = kWorkSize;

void b077_prolog() {}

void b077_epilog() { fx_timeline_light_epilog(); }

int32_t b077_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
