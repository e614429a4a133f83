// b083: dust twice at the attacker's feet and a ribbon after its slashing limb;
// at the blow a turning star of rays, a halo and a wide flash, four streak
// bursts, two opposite jets of orange sparks along a 45-degree diagonal, a clump
// of blades tilted the same way and an orange light at the target.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_slash_sparks.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Runs one fixed timeline on a single Work block. start hands the block to the timeline and sets
// up the dust, and tick then does one frame per call. tick compares the frame number with set
// frames to arm the trail and, later, the impact, and advances all the stored effects whether or
// not they have been armed yet. impact fills most of the state: it works out one centre at the
// target and gives it to the rays, rings, streaks, sparks, blades and light. The value tick
// returns says whether to go on, that the blow lands, or that the effect is over.
constexpr uint32_t kWorkSize = 13816;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr FxPointBind kPoints[2] = {{0, 24}, {1, 27}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSparks = 140;
constexpr int32_t kNodes = 20;
constexpr uint32_t kTrailSpare = 72;
constexpr int32_t kHalos = 3;
constexpr uint32_t kHaloSpare = 352;
constexpr int32_t kStreaks = 4;

constexpr int32_t kFirstDust = 14, kSecondDust = 32;
constexpr int32_t kTrailFrame = 20;
constexpr int32_t kImpactFrame = 30;
constexpr int32_t kEndFrame = 78;
// 120 of the 140 spark slots are asked for, and 60 of those are marked as rising, which leaves 60
// for the opposite jet.
constexpr int32_t kJetSparks = 120;
constexpr int32_t kUpwardSparks = 60;
constexpr float kImpactHeight = 15.0f;
constexpr float kDiagonal = 0.7853982f;  // 45 degrees about z, times the facing
constexpr float kJetSpeed = 1.4f;

// Changing a type or a count in here changes sizeof(Work), and kWorkSize has to follow: the assert
// compares the two, kDesc passes the number on and b083_work_size exports it.
struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSpinSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxTrail trail;
    uint8_t trail_spare[kTrailSpare];
    FxRing halos[kHalos];
    uint8_t halo_spare[kHaloSpare];
    FxRayBurst rays;
    FxCrossColumns cluster;
    FxStreakBurst streaks[kStreaks];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kFirstDust, 1, kSecondDust, 0);
}

void arm_trail(Work* w) {
    fx_trail_arm(&w->trail, w->nodes, kNodes, w->tex[0], w->head.owner,
                 {.life = 22, .width = 1.3f, .colour_a = {80, 80, 128, 96}, .colour_b = {128, 0, 64, 64}});
}

void impact(Work* w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    // Only x and z of the mask centre are kept, so the burst sits at height 15 whatever the
    // target's own centre is. This has to come before the calls below, which all take c.
    c.y = kImpactHeight;

    fx_ray_burst_arm(&w->rays,
                     {.life = 24,
                      .tip = {64, 0, 128, 0},
                      .centre = {128, 128, 128, 192},
                      .rays = 50,
                      .rise = 1.4f,
                      .reach = 1.5f,
                      .half_width = 0.5f,
                      .spin = {0.0f, 0.033161256f, 0.0f}},
                     w->random, c);

    fx_ring_arm(&w->halos[0], {.life = 24, .band = {64, 0, 128, 0}, .radius = 1.5f, .width = 2.0f, .growth = 1.2f}, c);
    // The halo above uses slot 0 without asking the pool, so the search covers the two slots after
    // it and cannot hand out the halo's. If neither is free, the flash is left out and the rest of
    // the impact goes on.
    FxRing* flash = fx_pool_take(&w->halos[1], kHalos - 1);
    if (flash != nullptr)
        fx_ring_arm(flash, {.life = 8, .band = {0, 0, 0, 0}, .radius = 60.0f, .width = 0.0f, .growth = 0.0f}, c);

    for (int32_t k = 0; k < kStreaks; ++k) {
        FxStreakBurst* s = fx_pool_take(w->streaks, kStreaks);
        if (s == nullptr) continue;
        // The mask keeps the low three bits, so life is 16 to 23; a random byte of 45 gives 5,
        // hence 21. It is drawn once and used for both life and life_length so that the two agree.
        const uint8_t life = static_cast<uint8_t>(16 + (fx_rnd_byte() & 7));
        const uint8_t first = fx_rnd_byte();
        // Red and green are drawn separately and land in 128 to 159, so the tint differs a little
        // from burst to burst and the sum cannot overflow a byte.
        const uint8_t red = static_cast<uint8_t>(128 + (fx_rnd_byte() & 31));
        const uint8_t green = static_cast<uint8_t>(128 + (fx_rnd_byte() & 31));
        fx_streak_burst_fill(s,
                             {.life = life,
                              .delay = 0,
                              .life_length = life,
                              .flags = kFxStreakCompareAlways,
                              .texture = w->tex[2],
                              .head_color = {red, green, 128, 128},
                              .tail_color = {128, 0, 0, 96},
                              .count = 25,
                              .first = first,
                              .cell = 2,
                              .lag = 12,
                              .length = 1.8f,
                              .half_width = 0.6f,
                              .width_growth = 0.02f,
                              .pos = c},
                             w->random);
    }

    // One angle serves the sparks and the blades, which keeps them on the same diagonal. A facing
    // of 1 gives about 0.785 radians and -1 gives the mirror image.
    const float diagonal = w->head.facing * kDiagonal;
    fx_slash_sparks_throw(w->sparks, kSparks, w->tex[1],
                          {.count = kJetSparks,
                           .rising = kUpwardSparks,
                           .life = 24,
                           .delay_base = 8,
                           .cell = 0,
                           .colour = {192, 64, 32, 128},
                           .size = 1.2f,
                           .growth = -0.05f,
                           .scatter = 210,
                           .speed_range = 240,
                           .speed = kJetSpeed},
                          c, diagonal);

    fx_cross_columns_arm(&w->cluster,
                         {.life = 28,
                          .count = 45,
                          .cell = 12,
                          .rise = 2.2f,
                          .spread = 2.7f,
                          .half_width = 0.4f,
                          .colour = {128, 128, 128, 128}},
                         w->tex[2], w->random, c, diagonal);

    fx_point_light_arm(&w->light, 30, 0, 0, {255, 128, 96, 255}, 3.5f, c);
}

int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    // Tested before anything else, so nothing is updated on frame 78. Frames 30 to 77 give the
    // impact 48 updates, more than the longest life set there, the light's 30.
    if (frame == kEndFrame) return kFxTimelineFinished;
    // These tests are equalities, so a frame number that was skipped would lose its event. Arming
    // comes before the updates below, which gives a new effect its first step in the same call.
    if (frame == kTrailFrame) arm_trail(w);
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame, FxEaseAngle::degrees_of_life);
    fx_streak_burst_tick(w->streaks, kStreaks);
    fx_spin_sprites_tick(w->sparks, kSparks, FxEaseAngle::degrees_of_life);
    fx_trail_tick(&w->trail, 1, FxSplineSum::left_to_right);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(&w->rays, 1);
    fx_cross_columns_tick(&w->cluster, 1);
    // The hit is reported in the same call that ran impact, and for that one frame only.
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b083_work_size = kWorkSize;

void b083_prolog() {}

void b083_epilog() { fx_timeline_light_epilog(); }

int32_t b083_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
