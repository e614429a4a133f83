// b075: one blow with no dust: a ribbon follows the swing of the attacker's
// limb, then at the target a star of rays opens under a growing halo and a wide
// flash, sparks bounce away, a clump of tilted blades grows and an orange light
// shines.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Follows a limb and then stages one hit, with the frame count in tick as the clock. At frame 25
// arm_trail binds the ribbon to the attacker; at 33 impact reads the target's centre once and arms
// the hit pieces there, and tick moves them on until frame 85. The ribbon is given 24 frames of
// life, so it is still running when the hit lands 8 frames later. There is no dust to prepare, so
// the start step is just the shared timeline call.
constexpr uint32_t kWorkSize = 6652;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr FxPointBind kPoints[2] = {{0, 72}, {1, 73}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSparks = 100;
constexpr int32_t kTrailNodes = 20;
constexpr int32_t kHalos = 3;
constexpr uint32_t kTrailSpare = 72;
constexpr uint32_t kHaloSpare = 352;

constexpr int32_t kTrailFrame = 25;
constexpr int32_t kImpactFrame = 33;
constexpr int32_t kEndFrame = 85;
constexpr float kImpactHeight = 17.0f;
constexpr float kBladeTilt = 1.0471976f;  // 60 degrees about z, times the facing

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kTrailNodes];
    FxTrail trail;
    uint8_t trail_spare[kTrailSpare];
    FxRing halos[kHalos];
    uint8_t halo_spare[kHaloSpare];
    FxRayBurst rays;
    FxCrossColumns cluster;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// Growing an array in Work has to be paid for elsewhere in it, or the size no longer matches the
// 6652 bytes that b075_work_size announces.
static_assert(sizeof(Work) == kWorkSize);

void arm_trail(Work* w) {
    // The trail is handed the node array inside Work, and its tick later gets only the trail, so
    // the nodes belong to the ribbon while it runs.
    fx_trail_arm(&w->trail, w->nodes, kTrailNodes, w->tex[0], w->head.owner,
                 {.life = 24, .width = 1.4f, .colour_a = {80, 80, 128, 96}, .colour_b = {96, 0, 64, 64}});
}

void impact(Work* w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    c.y = kImpactHeight;

    fx_ray_burst_arm(&w->rays,
                     {.life = 24,
                      .tip = {0, 0, 192, 0},
                      .centre = {128, 128, 128, 192},
                      .rays = 60,
                      .reach = 2.5f,
                      .half_width = 0.5f,
                      .spin = {0.0f, 0.0f, 0.0f}},
                     w->random, c);

    // Slot 0 is kept for the halo and armed without asking the pool; impact comes once, so no
    // running ring is overwritten.
    fx_ring_arm(&w->halos[0], {.life = 24, .band = {0, 0, 0, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f}, c);
    // The search covers slots 1 and 2 only, so the flash cannot take the halo's place; the ring
    // tick still walks all three.
    FxRing* flash = fx_pool_take(&w->halos[1], kHalos - 1);
    if (flash != nullptr)
        fx_ring_arm(flash,
                    {.life = 9, .delay = 1, .band = {0, 0, 0, 0}, .radius = 45.0f, .width = 0.0f, .growth = 0.0f}, c);

    fx_bouncing_sparks_throw(w->sparks, kSparks, w->tex[1],
                             {.count = kSparks,
                              .life = 36,
                              .flags = kFxSpriteBounce | kFxSpriteNoFade,
                              .colour = {192, 96, 64, 128},
                              .size = 1.5f,
                              .growth = -0.03f,
                              .gravity = -0.03f,
                              .rise = 0.3f},
                             c);

    // Facing sets the side of the lean: 1 gives 1.047 radians and -1 gives -1.047, so the blades
    // mirror with it.
    fx_cross_columns_arm(&w->cluster,
                         {.life = 28,
                          .count = 40,
                          .cell = 10,
                          .rise = 3.0f,
                          .spread = 3.0f,
                          .half_width = 0.3f,
                          .colour = {128, 96, 64, 128}},
                         w->tex[2], w->random, c, w->head.facing * kBladeTilt);

    fx_point_light_arm(&w->light, 30, 0, 0, {255, 128, 96, 255}, 3.5f, c);
}

int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    // Arming precedes the updates below, so the ribbon and the hit pieces take their first step in
    // the frame that arms them.
    if (frame == kTrailFrame) arm_trail(w);
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(w->sparks, kSparks);
    fx_trail_tick(&w->trail, 1, FxSplineSum::left_to_right);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(&w->rays, 1);
    fx_cross_columns_tick(&w->cluster, 1);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b075_work_size = kWorkSize;

void b075_prolog() {}

void b075_epilog() { fx_timeline_light_epilog(); }

int32_t b075_main(void* work, int32_t command) {
    // The lambda needs no capture, as kDesc is a namespace constant; it takes the place of a named
    // start.
    return fx_timeline_main<Work>(work, command, [](Work* w) { fx_timeline_start(w, kDesc); }, tick);
}
