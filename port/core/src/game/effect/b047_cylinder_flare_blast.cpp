// b047: a ribbon trails the attacker's limb while dust rises twice round its
// feet; at the blow the target explodes: forty growing cylinders, a growing
// disc under a white flash, a star of rays, swelling sprites and bouncing
// sparks, an orange light and a swinging camera; bright and dark flares keep
// appearing round the target for two dozen frames.
#include <cstring>
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_cylinders.h"
#include "port/core/src/game/fxkit/fx_flares.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// This size is handed to the timeline and exported as b047_work_size. The static_assert under
// Layout ties it to the struct, so resizing an array there breaks the build until this number or
// kUnused is adjusted to match.
constexpr uint32_t kWorkSize = 14988;
constexpr int32_t kTextureCount = 8;
// A texture's place in this list is its index in Layout::tex. Entry 0 goes to the ribbon, 2 to the
// sparks, 6 to the cylinders and 7 to the large sprites, so inserting or moving an entry changes
// what those parts are drawn with.
constexpr int32_t kTextures[kTextureCount] = {43, 58, 38, 50, 0, 58, 47, 18};
constexpr FxPointBind kPoints[2] = {{0, 74}, {1, 75}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr uint8_t kTrailPoints = 20;
constexpr int32_t kRings = 3;
// The single blow asks for 6 large sprites and 80 sparks, 86 slots in total, which fits; raising
// either count past this limit means some are dropped.
constexpr int32_t kSprites = 90;
constexpr uint32_t kUnused = 352;
constexpr int32_t kCylinders = 40;
// Frames 30 to 52 make 23 ticks with two flares each, so the 46 requests fit even if no slot is
// freed in between.
constexpr int32_t kFlares = 50;
constexpr int32_t kLargeSprites = 6;

constexpr int32_t kTrailFrame = 14;
constexpr int32_t kImpactFrame = 30;
constexpr int32_t kLastFlareFrame = 52;
constexpr int32_t kEndFrame = 79;
// Since tick passes frame + 1, 15 is met on frame 14, together with the ribbon, and 32 on frame
// 31, one tick after the blow.
constexpr int32_t kFirstDust = 15, kSecondDust = 32;  // compared with the counter after its raise
constexpr float kImpactHeight = 17.0f;
// A fixed wait, so the life is the first draw.
constexpr FxBouncingSparks kSparks = {.count = 80,
                                      .delay = 4,
                                      .delay_mask = 0,
                                      .life = 26,
                                      .life_mask = 15,
                                      .flags = kFxSpriteBounce | kFxSpriteNoFade,
                                      .colour = {192, 64, 16, 128},
                                      .size = 1.6f,
                                      .growth = -0.02f,
                                      .gravity = -0.03f,
                                      .rise = 0.8f,
                                      .rise_spread = 190,
                                      .spread = 210};

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[2];
    FxRing rings[kRings];
    FxSprite sprites[kSprites];
    uint8_t unused[kUnused];
    FxRayBurst rays;
    FxCylinder cylinders[kCylinders];
    FxFlare flares[kFlares];
    FxCameraShake shake;
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// The timeline start comes first because the ground burst is given the head. The camera is saved
// here, well before the blow arms the shake.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_camera_shake_save(&l->shake);
    fx_ground_burst_start(&l->ground, l->head, kFirstDust, 1, kSecondDust, 0);
}

// Only x and z come from the target's mask centre. The height is overwritten afterwards, so the
// blow sits at 17 whatever the centre's own y is.
Vec aim(const Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &p);
    p.y = kImpactHeight;
    return p;
}

void arm_trail(Layout* l) {
    fx_trail_arm(&l->trails[0], l->trail_points, kTrailPoints, l->tex[0], l->head.owner,
                 {.life = 28, .flags = 0, .colour_a = {128, 128, 128, 80}, .colour_b = {0, 0, 128, 32}});
}

// Works in hundredths of a degree, in steps of two degrees: a draw of 0 gives -180 degrees, 90
// gives 0 and 135 gives 90, then converted to radians.
float random_angle() { return fx_radians(static_cast<float>(fx_rnd(180) * 200 - 18000) / 100.0f); }
// Moves in steps of 2 units: a draw of 0 gives -8, 4 gives 0 and 7 gives 6.
float offset8() { return static_cast<float>(fx_rnd(8) * 200 - 800) / 100.0f; }

// Fills the whole array directly instead of asking for free slots, so a second call would
// overwrite cylinders still growing. tick calls it through impact on one frame only.
void cylinders(Layout* l, const Vec& p) {
    for (FxCylinder& c : l->cylinders) {
        std::memset(&c, 0, sizeof c);
        // The two random bits give a life of 34 to 37 ticks, and rise gets the same number as the
        // life. The small spread keeps the forty from all ending on the same tick.
        c.life = c.life0 = c.rise = static_cast<uint8_t>(((fx_rand() >> 4) & 3) + 34);
        c.rotation.x = random_angle();
        c.rotation.y = random_angle();
        c.rotation.z = random_angle();
        c.flags = kFxCylinderCompareAlways;
        c.texture = l->tex[6];
        c.top = {160, 128, 128, 0};
        c.bottom = {160, 128, 128, 128};
        c.segments = 4;
        c.radius = 1.8f;
        c.u_span = 2.0f;
        c.height_rate = 2.5f;
        c.position = p;
    }
}

void star(Layout* l, const Vec& p) {
    // The spin about y is one degree written in radians.
    fx_ray_burst_arm(&l->rays,
                     {.life = 38,
                      .flags = kFxRaysCompareAlways,
                      .tip = {128, 128, 32, 0},
                      .centre = {128, 128, 128, 40},
                      .rays = 120,
                      .reach = 3.5f,
                      .half_width = 1.0f,
                      .spin = {0.0f, 0.01745329f, 0.0f}},
                     l->random, p);
}

void sprites(Layout* l, const Vec& p) {
    for (int32_t i = 0; i < kLargeSprites; ++i) {
        FxSprite* s = fx_pool_take(l->sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>((fx_rand() >> 4) & 3);
        // Keeps two random bits, 0x10 and 0x20, so each sprite gets one of four flag combinations.
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->position = p;
        s->position.x += offset8();
        s->position.y += offset8();
        s->position.z += offset8();
        s->life = s->life0 = 34;
        s->texture = l->tex[7];
        s->colour = {192, 96, 16, 192};
        s->blend = 1;
        s->size = 4.0f;
        s->growth = 0.8f;
    }
    // Sparks share the pool with the large sprites, which have already taken their slots by now.
    fx_bouncing_sparks_throw(l->sprites, kSprites, l->tex[2], kSparks, p);
}

// The aim is read once and passed on, so the parts armed here share one centre even though the
// target may move later.
void impact(Layout* l) {
    const Vec p = aim(l);
    cylinders(l, p);
    fx_ring_clear_arm(&l->rings[0],
                      {.life = 40,
                       .flags = kFxRingOnTop | kFxRingTintedRim,
                       .band = {128, 0, 0, 32},
                       .radius = 1.0f,
                       .width = 0.0f,
                       .growth = 0.6f},
                      p);
    fx_ring_clear_arm(&l->rings[1],
                      {.life = 6,
                       .band = {0, 0, 0, 0},
                       .centre = {192, 192, 192, 255},
                       .radius = 60.0f,
                       .width = 0.0f,
                       .growth = 0.0f},
                      p);
    star(l, p);
    sprites(l, p);
    fx_camera_shake_arm(&l->shake, 10, 1, 14.0f, 0.6f);
    fx_point_light_arm(&l->light, 38, 0, 0, {255, 128, 64, 255}, 3.5f, p);
}

// Aims afresh on each call, so new flares follow a moving target while those already placed keep
// their own position. When the pool is full, the flare is skipped.
void flares(Layout* l) {
    const Vec p = aim(l);
    for (uint8_t flags : {kFxFlareBlue, kFxFlareDark}) {
        FxFlare* f = fx_pool_take(l->flares, kFlares);
        if (f == nullptr) continue;
        std::memset(f, 0, sizeof(*f));
        f->life = f->total = 20;
        f->flags = flags;
        f->radius = 3.0f;
        f->growth = 1.0f;
        // A draw of 0 gives -0.75 and 75 gives 0, so flares turn either way.
        f->spin = static_cast<float>(fx_rnd(150) - 75) / 100.0f;
        f->position = p;
        f->position.x += offset8();
        f->position.y += offset8();
        f->position.z += offset8();
    }
}

// Parts are armed before the updates below, so whatever starts on a frame also gets its first
// update on that frame. The end test comes before both, so frame 79 updates nothing.
int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(l);
    const bool hit = frame == kImpactFrame;
    if (hit) impact(l);
    if (frame >= kImpactFrame && frame <= kLastFlareFrame) flares(l);
    fx_point_light_update(&l->light);
    fx_ground_burst_tick(&l->ground, frame + 1, FxEaseAngle::pi_age_over_life);
    fx_camera_shake_update(&l->shake);
    fx_trail_tick(l->trails, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(l->rings, kRings);
    fx_ray_burst_tick(&l->rays, 1);
    fx_sprite_pool_tick(l->sprites, kSprites);
    fx_cylinder_pool_tick(l->cylinders, kCylinders);
    fx_flare_pool_tick(l->flares, kFlares);
    // The hit is answered on frame 30 alone, the same tick that arms the explosion.
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

// A namespace-scope const is private to its file by default; extern makes it visible to other
// files.
extern const uint32_t b047_work_size = kWorkSize;

void b047_prolog() {}

// The light is released however the effect ends: an effect finished or
// aborted while it shines would otherwise leave it lit.
void b047_epilog() { fx_timeline_light_epilog(); }

// State between calls lives in the work block, which must hold at least b047_work_size bytes.
int32_t b047_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
