// b069: dust twice at the attacker's feet and a ribbon after its limb; at the
// blow a large burst at the target: a widening glow and a brief flash, a slowly
// turning star of rays, three crossed rings of light spreading at different
// tilts, orange sparks and streaks, tilted blades and an orange light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_cross_rings.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Builds a large ring-and-ray burst at the target on a frame timeline. tick arms the trail at
// frame 27, calls impact at frame 41 and steps every pool after that, so whatever was armed moves
// in the same tick. impact works out one point and gives it to each part of the burst, which keeps
// them all on a common centre. Rays, streaks and blades also share the random table at the end of
// the block. Single objects such as the rays and blades are armed in place, while flash, rings and
// streaks take pool slots and are skipped when none is free.
constexpr uint32_t kWorkSize = 12212;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr FxPointBind kPoints[2] = {{0, 48}, {1, 49}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSparks = 100;
constexpr int32_t kNodes = 20;
constexpr int32_t kHalos = 3;
constexpr int32_t kRings = 6;
constexpr int32_t kStreaks = 4;

constexpr int32_t kFirstDust = 20, kSecondDust = 41;
constexpr int32_t kTrailFrame = 27;
// The same frame as the second dust, so the dust and the burst begin together.
constexpr int32_t kImpactFrame = 41;
constexpr int32_t kEndFrame = 95;
constexpr float kImpactHeight = 17.0f;
// Equal to 60 degrees. A facing of 1 leans the blades by +60 and a facing of -1 by -60, which
// mirrors the lean with the attacker.
constexpr float kBladeTilt = 1.0471976f;  // about z, times the facing
constexpr FxRgba kOrange = {160, 96, 48, 128};

struct RingTilt {
    uint8_t delay;
    Vec rotation;
};
// The angles are radians: 45 degrees about x and y with differing signs for the first two rings,
// then 30 degrees about x alone. The delays start the rings three apart.
constexpr RingTilt kRingTilts[3] = {{0, {-0.785398185f, -0.785398185f, 0.0f}},
                                    {3, {-0.785398185f, 0.785398185f, 0.0f}},
                                    {6, {0.523598790f, 0.0f, 0.0f}}};

// Must stay small enough that Work still has at least one spare byte, because an array of size
// zero is not valid.
struct Members {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxTrail trail;
    FxRing halos[kHalos];
    FxRayBurst rays;
    FxCrossColumns blades;
    FxCrossRing rings[kRings];
    FxStreakBurst streaks[kStreaks];
    FxGroundBurst ground;
};
// The declared size leaves room that nothing touches before the light.
struct Work {
    Members m;
    // Shrinks as Members grows: 40 more bytes there take 40 from here, and the light and random
    // table keep their places at the end of the block.
    uint8_t spare[kWorkSize - sizeof(Members) - sizeof(FxPointLight) - kFxRandomBytes];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    // Runs before the dust setup, which reads the head, and before impact can use any texture
    // handle.
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->m.ground, w->m.head, kFirstDust, 1, kSecondDust, 0);
}

// A life of 24 from frame 27 carries the ribbon past the impact at frame 41.
void arm_trail(Work* w) {
    fx_trail_arm(&w->m.trail, w->m.nodes, kNodes, w->m.tex[0], w->m.head.owner,
                 {.life = 24, .colour_a = {128, 128, 128, 64}, .colour_b = {128, 32, 0, 64}});
}

void impact(Work* w) {
    Members& m = w->m;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(m.head.target, &p);
    // Overrides the target's own height, so the burst sits 17 units up whatever the target's pose.
    p.y = kImpactHeight;

    // The glow is armed before the flash asks the pool for a slot. With the order reversed, the
    // flash could be given slot 0 and then be overwritten by the glow.
    fx_ring_arm(&m.halos[0], {.life = 29, .band = {0, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f}, p);
    FxRing* flash = fx_pool_take(m.halos, kHalos);
    if (flash != nullptr)
        fx_ring_arm(flash,
                    {.life = 9, .delay = 1, .band = {0, 0, 0, 0}, .radius = 45.0f, .width = 0.0f, .growth = 0.0f}, p);

    // The spin of 0.0174533 radians is one degree a step, so the star turns about 28 degrees in
    // its life of 28.
    fx_ray_burst_arm(&m.rays,
                     {.life = 28,
                      .flags = kFxRaysCompareAlways,
                      .tip = {128, 128, 0, 0},
                      .centre = {128, 128, 128, 48},
                      .rays = 120,
                      .reach = 2.5f,
                      .half_width = 1.0f,
                      .spin = {0.0f, 0.0174533f, 0.0f}},
                     w->random, p);

    // Three of the six slots are used. Each ring starts as a point and grows by 1.5 a step, so 22
    // steps bring it to a radius of 33.
    for (const RingTilt& tilt : kRingTilts) {
        FxCrossRing* r = fx_pool_take(m.rings, kRings);
        if (r == nullptr) continue;
        r->life = r->life_total = 22;
        r->delay = tilt.delay;
        r->flags = kFxCrossRingCompareAlways;
        r->colour_centre = {96, 96, 128, 128};
        r->colour_edge = {0, 0, 192, 0};
        r->segments = 9;
        r->radius = 0.0f;
        r->radius_step = 1.5f;
        r->half_width = 1.7f;
        r->position = p;
        r->rotation = tilt.rotation;
    }

    // Throws as many sparks as the pool holds. Shrinking by 0.03 from 1.5 leaves a size of 0.42
    // after 36 steps, so a much longer life would need a gentler shrink.
    fx_bouncing_sparks_throw(m.sparks, kSparks, m.tex[1],
                             {.count = kSparks,
                              .life = 36,
                              .flags = kFxSpriteBounce | kFxSpriteNoFade,
                              .colour = kOrange,
                              .size = 1.5f,
                              .growth = -0.03f,
                              .gravity = -0.04f,
                              .rise = 0.3f},
                             p);

    // The index doubles as the delay, so the four bursts start at 0, 1, 2 and 3. Each draws its
    // own first byte, which lets bursts that share one random table differ.
    for (int32_t k = 0; k < kStreaks; ++k) {
        FxStreakBurst* s = fx_pool_take(m.streaks, kStreaks);
        if (s == nullptr) continue;
        fx_streak_burst_fill(s,
                             {.life = 24,
                              .delay = static_cast<uint8_t>(k),
                              .life_length = 24,
                              .flags = kFxStreakCompareAlways,
                              .texture = m.tex[1],
                              .head_color = kOrange,
                              .tail_color = {160, 96, 48, 96},
                              .count = 50,
                              .first = fx_rnd_byte(),
                              .cell = 0,
                              .lag = 12,
                              .length = 2.0f,
                              .half_width = 0.8f,
                              .width_growth = 0.0f,
                              .pos = p},
                             w->random);
    }

    fx_cross_columns_arm(&m.blades,
                         {.life = 28,
                          .count = 40,
                          .cell = 10,
                          .rise = 2.8f,
                          .spread = 3.0f,
                          .half_width = 0.3f,
                          .colour = kOrange},
                         m.tex[2], w->random, p, m.head.facing * kBladeTilt);

    fx_point_light_arm(&w->light, 30, 0, 0, {255, 128, 96, 255}, 3.5f, p);
}

int32_t tick(Work* w) {
    Members& m = w->m;
    const int32_t frame = fx_timeline_frame(&m.head) + 1;
    // Tested first, so the closing frame neither arms nor updates anything.
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(w);
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&m.ground, frame, FxEaseAngle::degrees_of_life);
    fx_sprite_pool_tick(m.sparks, kSparks);
    fx_trail_tick(&m.trail, 1, FxSplineSum::left_to_right);
    fx_ring_pool_tick(m.halos, kHalos);
    fx_ray_burst_tick(&m.rays, 1);
    fx_cross_columns_tick(&m.blades, 1);
    fx_cross_ring_tick(m.rings, kRings);
    fx_streak_burst_tick(m.streaks, kStreaks);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b069_work_size = kWorkSize;

void b069_prolog() {}

void b069_epilog() { fx_timeline_light_epilog(); }

int32_t b069_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
