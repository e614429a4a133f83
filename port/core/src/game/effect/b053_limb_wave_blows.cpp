// b053: two blows, each a wave thrown out along one of the attacker's limbs:
// five expanding crossed rings travel past the limb's end, each followed by a
// spray of streaks aimed back along it; at the target turning cylinders, a
// ring and a flash, a star of rays, sparks, a camera shake and a warm light
// mark the hit. Dust rises twice before the first blow.
#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_cross_rings.h"
#include "port/core/src/game/fxkit/fx_cylinders.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

// Runs a frame-counted timeline over one fixed-size work block: fx_timeline_main is given start
// and tick, start prepares the block, and tick fires events when the frame counter equals set
// values. A blow reads the target's centre and two points on the attacker, then arms records in
// the pools of Layout. The pool ticks at the end of tick advance those records, so arming and
// animation meet only through the pools. Both blows share the same pools, which makes the pool
// sizes depend on how long records live and how far apart the blows are.
constexpr uint32_t kWorkSize = 15184;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
// The first blow uses points 2 and 3, the second points 0 and 1, so the order of these entries
// decides which limb throws which wave.
constexpr FxPointBind kPoints[4] = {{0, 30}, {1, 29}, {2, 42}, {3, 41}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kSprites = 100;
// A blow arms a disc (life 26) and a flash (life 9). At the second blow, 20 frames after the
// first, the old flash has run out but the old disc has not: one old disc plus two new rings fill
// all three slots.
constexpr int32_t kRings = 3;
constexpr int32_t kRayPair = 2;
// Two blows of kWaves rings use exactly ten slots, as do the streak bursts; raising kWaves means
// raising both pools.
constexpr int32_t kCrossRings = 10;
constexpr int32_t kStreakBursts = 10;
constexpr int32_t kCylinders = 50;
constexpr int32_t kBlowCylinders = 24, kWaves = 5, kSparks = 40;

constexpr int32_t kFirstBlow = 39, kSecondBlow = 59;
constexpr int32_t kEndFrame = 116;
constexpr int32_t kFirstDust = 20, kSecondDust = 37;  // compared with the counter after its raise
constexpr float kBlowHeight = 17.0f;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sprites[kSprites];
    FxRing rings[kRings];
    FxRayBurst rays[kRayPair];
    FxCrossRing cross_rings[kCrossRings];
    FxAimedStreakBurst streaks[kStreakBursts];
    FxCylinder cylinders[kCylinders];
    FxCameraShake shake;
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// fx_timeline_start goes first, because the ground burst is handed the head that belongs to the
// timeline.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_camera_shake_save(&l->shake);
    fx_ground_burst_start(&l->ground, l->head, kFirstDust, 1, kSecondDust, 0);
}

// With x at zero the result is a quarter turn whose sign follows y. Zero for both gives +90
// degrees, where std::atan2 would give 0 for two positive zeros.
float guarded_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// The rotation that turns the local +y axis onto v.
Vec aim_of(const Vec& v) {
    // Pitch about x first, then heading about y: v = (1, 0, 0) gives a pitch of 90 degrees, which
    // lays +y along +z, and a heading of 90 degrees, which swings it onto +x. A zero vector still
    // yields a defined rotation, 90 degrees for both.
    return {guarded_atan2(fx_sqrtf(v.x * v.x + v.z * v.z), v.y), guarded_atan2(v.x, v.z), 0.0f};
}

// A draw n becomes 2n - 180 degrees, in steps of two: 0 gives -180, 45 gives -90 and 179 gives
// 178.
float random_angle() { return fx_radians(static_cast<float>(fx_rnd(180) * 200 - 18000) / 100.0f); }

void cylinders(Layout* l, const Vec& p) {
    for (int32_t i = 0; i < kBlowCylinders; ++i) {
        FxCylinder* c = fx_pool_take(l->cylinders, kCylinders);
        if (c == nullptr) continue;
        std::memset(c, 0, sizeof(*c));
        // One draw sets all three fields, so life and rise agree within a cylinder, at 21 to 24.
        c->life = c->life0 = c->rise = static_cast<uint8_t>(((fx_rand() >> 4) & 3) + 21);
        c->rotation.x = random_angle();
        c->rotation.y = random_angle();
        c->rotation.z = random_angle();
        c->flags = kFxCylinderCompareAlways;
        c->texture = l->tex[3];
        c->top = {128, 128, 128, 0};
        c->bottom = {128, 128, 128, 128};
        c->segments = 4;
        c->radius = 1.5f;
        c->u_span = 3.0f;
        c->height_rate = 3.0f;
        c->position = p;
    }
}

// Five rings travel out past the limb's end B, each with a spray aimed back along it.
void wave(Layout* l, int32_t point_a, int32_t point_b) {
    // Zeroed first, so that a query that writes nothing still leaves defined coordinates.
    Vec a = {0.0f, 0.0f, 0.0f}, b = {0.0f, 0.0f, 0.0f};
    fx_point_query(l->head.owner, point_a, &a);
    fx_point_query(l->head.owner, point_b, &b);
    // Half the limb, from A toward B. With A at x = 0 and B at x = 4, d is 2: the rings stand at
    // 4, 6, 8, 10 and 12, the sprays at 6, 8, 10, 12 and 14.
    const Vec d = {(b.x - a.x) / 2.0f, (b.y - a.y) / 2.0f, (b.z - a.z) / 2.0f};
    const Vec back = {-d.x, -d.y, -d.z};
    for (int32_t j = 1; j <= kWaves; ++j) {
        // Delays run 0, 2, 4, 6, 8. A ring and its spray share the value, which keeps them
        // together as the wave moves outward.
        const uint8_t delay = static_cast<uint8_t>(2 * (j - 1));
        const float f = static_cast<float>(j);
        if (FxCrossRing* r = fx_pool_take(l->cross_rings, kCrossRings)) {
            std::memset(r, 0, sizeof(*r));
            r->life = r->life_total = 24;
            r->delay = delay;
            r->flags = kFxCrossRingCompareAlways;
            r->colour_centre = {192, 96, 128, 128};
            r->colour_edge = {192, 0, 32, 0};
            r->segments = 9;
            r->radius_step = 1.2f;
            r->half_width = 1.0f;
            r->position = {b.x + (f - 1.0f) * d.x, b.y + (f - 1.0f) * d.y, b.z + (f - 1.0f) * d.z};
            r->rotation = aim_of(d);
        }
        // Taken independently of the ring, so a shortage in one pool does not suppress the other
        // half of the step.
        if (FxAimedStreakBurst* s = fx_pool_take(l->streaks, kStreakBursts)) {
            std::memset(s, 0, sizeof(*s));
            s->life = s->life_total = 24;
            s->delay = delay;
            s->flags = kFxStreakCompareAlways;
            s->texture = l->tex[2];
            fx_aimed_streak_burst_link(s, l->random);
            s->colour_head = s->colour_tail = {128, 128, 128, 128};
            s->ray_count = 50;
            s->random_first = fx_rnd_byte();
            s->cell = 2;
            s->length_cap = 12;
            s->spread = 1.2f;
            s->rise = 2.5f;
            s->half_width = 1.8f;
            s->half_width_step = -0.02f;
            // One step d ahead of its ring (f, not f - 1), so that the spray, turned along -d,
            // points back toward the ring.
            s->position = {b.x + f * d.x, b.y + f * d.y, b.z + f * d.z};
            s->rotation = aim_of(back);
        }
    }
}

void sparks(Layout* l, const Vec& p) {
    for (int32_t i = 0; i < kSparks; ++i) {
        FxSprite* s = fx_pool_take(l->sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = 36;
        // Delays of 0 to 15 spread the burst out. Even the latest spark of the second blow, 59 +
        // 15 + 36 = 110, fits before kEndFrame at 116.
        s->delay = static_cast<uint8_t>((fx_rand() & 0xFF) >> 4);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = l->tex[1];
        s->colour = {192, 48, 80, 128};
        s->blend = 1;
        s->size = 1.6f;
        s->growth = -0.02f;
        s->gravity = -0.04f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(210, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.8f);
        s->velocity.z = fx_rnd_spread(210, 0.0f);
    }
}

// What each blow opens at the target besides its cylinders, wave and sparks.
constexpr FxRingArm kDisc = {
    .life = 26, .flags = 0, .band = {0, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f};
constexpr FxRingArm kFlash = {.life = 9, .band = {0, 0, 0, 0}, .radius = 60.0f, .width = 0.0f, .growth = 0.0f};
// The star turns about the vertical axis; 0.017453292 radians is one degree.
constexpr FxRayBurstArm kStar = {.life = 26, .flags = kFxRaysCompareAlways, .tip = {128, 128, 0, 0},
                                 .centre = {128, 128, 128, 40}, .rays = 60, .reach = 4.0f, .half_width = 1.3f,
                                 .spin = {0.0f, 0.017453292f, 0.0f}};

// The target is located once, and the same point goes to everything except the wave, which takes
// its place from the limb. The light and the shake are single records, so the second blow arms
// them again rather than adding another.
void blow(Layout* l, int32_t point_a, int32_t point_b) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &p);
    // Set after the centre query, which would otherwise overwrite it; x and z follow the target
    // while the height stays fixed.
    p.y = kBlowHeight;
    cylinders(l, p);
    wave(l, point_a, point_b);
    fx_ring_pool_arm(l->rings, kRings, kDisc, p);
    fx_ring_pool_arm(l->rings, kRings, kFlash, p);
    fx_ray_burst_pool_arm(l->rays, kRayPair, kStar, l->random, p);
    sparks(l, p);
    fx_camera_shake_arm(&l->shake, 10, 1, 14.0f, 0.6f);
    fx_point_light_arm(&l->light, 22, 0, 0, {255, 128, 96, 255}, 3.5f, p);
}

// The end test comes first, so nothing is armed or ticked on the last frame. Blows come before the
// pool ticks, so new records get their first tick in the frame that armed them.
int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kFirstBlow) blow(l, 2, 3);
    if (frame == kSecondBlow) blow(l, 0, 1);
    fx_point_light_update(&l->light);
    // Passes the raised counter: kFirstDust = 20 is matched on frame 19, and kSecondDust = 37 on
    // frame 36, three frames before the first blow.
    fx_ground_burst_tick(&l->ground, frame + 1, FxEaseAngle::pi_age_over_life);
    fx_camera_shake_update(&l->shake);
    fx_sprite_pool_tick(l->sprites, kSprites);
    fx_ring_pool_tick(l->rings, kRings);
    fx_ray_burst_tick(l->rays, kRayPair);
    fx_cross_ring_tick(l->cross_rings, kCrossRings);
    fx_aimed_streak_burst_tick(l->streaks, kStreakBursts);
    fx_cylinder_pool_tick(l->cylinders, kCylinders);
    // The hit is reported on the two blow frames alone, the same frames on which blow ran.
    return frame == kFirstBlow || frame == kSecondBlow ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

// A const at namespace scope has internal linkage by default in C++; extern lets other files link
// to it.
extern const uint32_t b053_work_size = kWorkSize;

void b053_prolog() {}

void b053_epilog() { fx_timeline_light_epilog(); }

int32_t b053_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
