// b174: a green ribbon trails the attacker's swing between two joints while
// dust rises twice round its feet; at the blow a star of rays turns at the
// target inside a growing halo and a white flash, orange sparks bounce away
// and a green light comes up, to end black in its slot.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_swing_impact.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

constexpr uint32_t kWorkSize = 11464;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 0, 38, 7};
constexpr int32_t kTexTrail = 0, kTexSpark = 2;
constexpr FxPointBind kPoints[2] = {{0, 21}, {1, 22}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kTrailFrame = 19;
constexpr int32_t kImpactFrame = 32;
constexpr int32_t kEndFrame = 79;
constexpr int32_t kFirstDust = 15, kSecondDust = 33;  // compared with the counter after its raise
constexpr FxTrailArm kTrail = {
    .life = 24, .colour_a = {0x50, 0x80, 0x50, 0x80}, .colour_b = {0x00, 0x80, 0x00, 0x80}};
constexpr FxSwingImpactLook kImpact = {
    .height = 15.0f,
    .ray_tip = {0x80, 0x40, 0x00, 0x00}, .ray_centre = {0x80, 0x80, 0x80, 0xC0}, .rays = 40,
    .ray_rise = 0.0f, .ray_reach = 2.5f,
    .halo = {.life = 28, .flags = kFxRingTintedRim | kFxRingOnTop, .band = {0x00, 0x80, 0x00, 0x30}, .radius = 1.0f,
             .width = 2.0f, .growth = 1.0f},
    .flash = {.life = 9, .delay = 1, .band = {0, 0, 0, 0}, .radius = 45.0f, .width = 0.0f, .growth = 0.0f},
    .spark_colour = {0xC0, 0x70, 0x40, 0x80}, .spark_size = 1.5f, .spark_gravity = -0.04f,
    .light_colour = {0x60, 0xFF, 0x60, 0xFF},
};

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kFxSwingSparks];
    FxTrailPoint trail_points[kFxSwingTrailPoints];
    FxTrail trail;
    FxRing halos[kFxSwingHalos];
    FxRayBurst burst;
    FxGroundBurst dust;
};
using Layout = FxTimelineLayout<Work, kWorkSize>;
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->w.dust, l->w.head, kFirstDust, 1, kSecondDust, 0);
}

void impact(Layout* l) {
    Work& w = l->w;
    fx_swing_impact(w.head.target, {&w.burst, w.halos, w.sparks, w.tex[kTexSpark], l->random, &l->light}, kImpact);
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame)
        fx_trail_arm(&w.trail, w.trail_points, kFxSwingTrailPoints, w.tex[kTexTrail], w.head.owner, kTrail);
    if (frame == kImpactFrame) impact(l);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w.dust, frame + 1, FxEaseAngle::degrees_of_life);
    fx_sprite_pool_tick(w.sparks, kFxSwingSparks);
    fx_trail_tick(&w.trail, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(w.halos, kFxSwingHalos);
    fx_ray_burst_tick(&w.burst, 1);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b174_work_size = kWorkSize;

void b174_prolog() {}

// The black light that ends the ramp stays in slot 3 until another user replaces it.
void b174_epilog() {}

int32_t b174_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
