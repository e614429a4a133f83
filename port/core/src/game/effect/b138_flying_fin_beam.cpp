// b138: a fin beam forms between two of the attacker's joints and widens,
// shedding sparks along its length under a cold light at its leading end; it
// turns to the target and flies at it, and the impact bursts there with a star
// of rays, a flash, streak bursts and bouncing sparks.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_fin_beams.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_ray_disc_hit.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// Runs one beam on a single tick counter: tick() calls fill(), aim() and impact() at set counts
// and moves the beam in between. The state they share is the pair of ends, front and back. Up to
// count 23 the ends are read from the attacker's joints; from 24 on they drift by the velocity
// that aim() worked out. Each tick copies them into beams[0] before the pools are ticked, and the
// trail sparks and the light are placed from the same two ends.
constexpr uint32_t kWorkSize = 8772;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
// An index into Layout::tex, not a texture number.
constexpr int32_t kSparkTexture = 1;
constexpr FxPointBind kPoints[3] = {{0, 49}, {1, 51}, {2, 47}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 3};
constexpr int32_t kSparks = 150, kDiscs = 3, kStreaks = kFxRayDiscHitStreaks, kBeams = 3;
constexpr int32_t kFill = 1, kWidenUntil = 14, kFollowUntil = 23, kAim = 24, kImpact = 34, kEnd = 92;
constexpr int32_t kFlightTicks = 12;
constexpr int32_t kTrailSparks = 4, kImpactSparks = 100;
constexpr float kEndStretch = 6.0f;  // the ends reach a sixth past the points

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxRing discs[kDiscs];
    FxRayBurst rays;
    FxStreakBurst streaks[kStreaks];
    FxFinBeam beams[kBeams];
    Vec front;  // the leading end, point 0's side
    Vec back;   // the trailing end
    Vec velocity;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// The same constant is published as the effect's work size, so a change to a pool's count or to a
// field must change kWorkSize with it.
static_assert(sizeof(Layout) == kWorkSize);

Vec minus(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec over(const Vec& a, float n) { return {a.x / n, a.y / n, a.z / n}; }

void fill(Layout* l) {
    FxFinBeam& b = l->beams[0];
    b.life = b.full_life = 40;
    b.delay = 0;
    b.flags = kFxFinOwnBucket;
    b.half_width = 0.0f;
    b.rim_color = {32, 32, 128, 64};
    b.axis_color = {80, 80, 128, 128};
}

// Must run on the first tick that no longer reads the joints: any earlier and the follow branch of
// tick() would overwrite the new front.
void aim(Layout* l) {
    Vec target = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.target, &target);
    const Vec d = minus(target, l->back);
    // Measured from the trailing end: with the target 24 units from back, each move is 2 units.
    // The moves start on count 24, so back arrives with the twelfth, on 35, one tick after the
    // impact goes off.
    l->velocity = over(d, static_cast<float>(kFlightTicks));
    Mtx turn;
    const Vec angles = fx_aim_up_axis(d);
    mtx_euler_rotation(turn, &angles);
    // Only the length of the old span is kept. A span of (3, 4, 0) becomes (0, 5, 0) on the up
    // axis, and the turn lays those 5 units toward the target, so the beam swings about its back
    // end.
    const Vec span = minus(l->front, l->back);
    const Vec up = {0.0f, vec_mag(&span), 0.0f};
    Vec along;
    mtx_mult_vec(turn, &up, &along);
    l->front = plus(l->back, along);
}

void impact(Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.target, &p);
    fx_ray_disc_hit({&l->rays, &l->discs[0], l->streaks, l->sparks, kSparks, l->tex[kSparkTexture], l->random},
                    {.ray_flags = kFxRaysCompareAlways,
                     .head_color = {192, 112, 64, 160},
                     .tail_color = {192, 112, 64, 96},
                     .sparks = kImpactSparks,
                     .spark_colour = {64, 96, 192, 128}},
                    p);
}

// One bucket in front of the attacker's own depth.
int32_t beam_bucket(const Layout* l) {
    Mtx view;
    fx_host().camera_view_mtx(view);
    Vec p = {0.0f, 0.0f, 0.0f}, scratch;
    fx_mask_position(l->head.owner, &p);
    float depth = 0.0f;
    point_view_transform(&p, view, &scratch, &depth);
    return fx_bucket(depth) - 1;
}

void trail_sparks(Layout* l) {
    const Vec span = minus(l->front, l->back);
    for (int32_t i = 0; i < kTrailSparks; ++i) {
        FxSprite* s = fx_pool_take(l->sparks, kSparks);
        // With no free slot the spark is dropped, and its random numbers are not drawn either.
        if (s == nullptr) continue;
        s->life = s->life0 = 16;
        s->delay = 0;
        s->flags = kFxSpriteNoFade;
        s->texture = l->tex[kSparkTexture];
        s->colour = {64, 96, 192, 128};
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 1.3f;
        s->growth = -0.05f;
        s->gravity = 0.0f;
        // One of 16 even places: 0 is the back end, 15 the front end, and 5 lies a third of the
        // way along.
        const float k = static_cast<float>((fx_rand() >> 4) & 0xF);
        s->position = {l->back.x + k * span.x / 15.0f, l->back.y + k * span.y / 15.0f,
                       l->back.z + k * span.z / 15.0f};
        s->velocity.x = fx_rnd_spread(50, 0.0f);
        s->velocity.y = fx_rnd_spread(50, 0.0f);
        s->velocity.z = fx_rnd_spread(50, 0.0f);
    }
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    // Tested before anything else, so nothing is moved, armed or ticked on the last count.
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kFill) fill(l);
    if (c == kAim) aim(l);
    if (c == kImpact) impact(l);
    FxFinBeam& beam = l->beams[0];
    // Fourteen steps from the zero set by fill() bring the half width to 2.8.
    if (c <= kWidenUntil) beam.half_width += 0.2f;
    beam.bucket = beam_bucket(l);
    if (c <= kFollowUntil) {
        fx_point_query(l->head.owner, 0, &l->front);
        fx_point_query(l->head.owner, 1, &l->back);
        // Both ends move out by the same sixth, taken before either is changed: joints 6 units
        // apart give a beam 8 units long.
        const Vec d = over(minus(l->front, l->back), kEndStretch);
        l->front = plus(l->front, d);
        l->back = minus(l->back, d);
    } else {
        l->front = plus(l->front, l->velocity);
        l->back = plus(l->back, l->velocity);
    }
    beam.start = l->front;
    beam.end = l->back;
    // While the beam lives the light is armed again each tick at the moved front end, which keeps
    // it there; after that it is only updated and runs out where it last stood.
    if (beam.life != 0) {
        trail_sparks(l);
        fx_point_light_arm(&l->light, 8, 0, 0, {111, 128, 255, 255}, 3.5f, l->front);
    }
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(&l->rays, 1);
    fx_streak_burst_tick(l->streaks, kStreaks);
    fx_fin_beams_tick(l->beams, kBeams);
    return c == kImpact ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b138_work_size = kWorkSize;

void b138_prolog() {}

void b138_epilog() { fx_timeline_light_epilog(); }

int32_t b138_main(void* work, int32_t command) {
    return fx_timeline_main<Layout>(work, command, [](Layout* l) { fx_timeline_start(l, kDesc); }, tick);
}
