// b059: one blow at the target. Twelve sprays of thin red streaks open in
// three waves, aimed back toward the attacker and turned to either side; a
// flash disc and a growing ring light up, soft blue blobs and drops burst out
// and fall, a star of rays turns, and a blue light comes on a little later.
#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

// Stages one blow without any lead-in: tick waits for kImpactFrame, arms everything in that frame,
// and from then on only advances the pools until kEndFrame. Sprays, rings, sprites and rays are
// taken from separate pools in Layout, while the light is a single record. The sprays also read
// where attacker and target stand, to find the direction between them. The staggered look comes
// from delays stored in the records, not from further events in tick.
constexpr uint32_t kWorkSize = 7072;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 20, 18};
constexpr FxPointBind kPoints[4] = {{0, 87}, {1, 96}, {2, 69}, {3, 83}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kSprites = 100;
constexpr int32_t kRings = 4;
constexpr int32_t kRayPair = 2;
// The blow takes 4 groups x 3 delays = 12 of these slots.
constexpr int32_t kStreakBursts = 18;

constexpr int32_t kImpactFrame = 39;
constexpr int32_t kEndFrame = 99;
constexpr float kImpactHeight = 12.0f;

constexpr int32_t kSprayGroups = 4;
constexpr uint8_t kSprayDelays[3] = {0, 4, 8};
constexpr float kSprayTurn = 0.8726646f;  // 50 degrees to either side
// 90 - 30 = 60 degrees from the vertical, so a spray climbs 30 degrees above the horizontal.
constexpr float kSprayTilt = 1.5707964f - 0.5235988f;
// 88 sprites in all, within the 100 of the pool, so blobs and drops do not crowd each other out.
constexpr int32_t kBlobs = 8, kDrops = 80;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sprites[kSprites];
    FxRing rings[kRings];
    FxRayBurst rays[kRayPair];
    FxAimedStreakBurst streaks[kStreakBursts];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// The heading from the target toward the attacker, read anew for each spray.
float toward_owner(const Layout* l) {
    // Zeroed so that a position query that writes nothing still leaves usable numbers.
    Vec o = {0.0f, 0.0f, 0.0f}, t = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.owner, &o);
    fx_mask_position(l->head.target, &t);
    const float dx = o.x - t.x, dz = o.z - t.z;
    // Avoids a zero second argument: the heading is then a quarter turn toward the side of dx. If
    // both stand on the same spot, dx is 0 and the result is +90 degrees.
    if (dz == 0.0f) return dx < 0.0f ? -1.5707964f : 1.5707964f;
    // Measured about y from +z toward +x: an owner 3 units away in both x and z gives 45 degrees.
    // Height plays no part.
    return static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dz)));
}

// The outer loop picks the side and the inner one the wave, so a wave consists of four sprays, two
// on each side.
void sprays(Layout* l, const Vec& p) {
    for (int32_t g = 0; g < kSprayGroups; ++g) {
        // Even groups turn by -50 degrees, odd ones by +50. With a heading of 45 degrees the
        // sprays point to -5 and 95.
        const float side = (g & 1) ? kSprayTurn : -kSprayTurn;
        for (uint8_t delay : kSprayDelays) {
            FxAimedStreakBurst* b = fx_pool_take(l->streaks, kStreakBursts);
            if (b == nullptr) continue;
            std::memset(b, 0, sizeof(*b));
            b->life = b->life_total = 26;
            b->delay = delay;
            b->flags = kFxStreakLift | kFxStreakCompareAlways;
            b->texture = l->tex[1];
            // Placed after the memset so that the link survives.
            fx_aimed_streak_burst_link(b, l->random);
            b->colour_head = {192, 48, 16, 144};
            b->colour_tail = {192, 48, 16, 96};
            b->ray_count = 35;
            // Two groups share a side, position and delay, so this random start is what tells
            // their sprays apart.
            b->random_first = fx_rnd_byte();
            b->length_cap = 9;
            b->spread = 0.7f;
            b->rise = 3.0f;
            b->half_width = 1.0f;
            b->position = p;
            b->rotation = {kSprayTilt, toward_owner(l) + side, 0.0f};
        }
    }
}

// Eight large, slow blobs that grow, then 80 small drops that fall faster: their gravity is five
// times as strong. A full pool skips single sprites without ending either loop.
void blobs_and_drops(Layout* l, const Vec& p) {
    for (int32_t i = 0; i < kBlobs; ++i) {
        FxSprite* s = fx_pool_take(l->sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = 34;
        // Keeps two random bits of the flags, so a blob gets one of four combinations: 0, 0x10,
        // 0x20 or 0x30.
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->texture = l->tex[4];
        s->colour = {64, 96, 128, 160};
        s->blend = 1;
        s->size = 3.5f;
        s->growth = 0.5f;
        s->gravity = -0.01f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(80, 0.0f);
        s->velocity.y = fx_rnd_spread(80, 0.2f);
        s->velocity.z = fx_rnd_spread(80, 0.0f);
    }
    for (int32_t i = 0; i < kDrops; ++i) {
        FxSprite* s = fx_pool_take(l->sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        const uint32_t r1 = fx_rand(), r2 = fx_rand();
        s->delay = static_cast<uint8_t>((r1 & 0xFF) >> 4);
        // Gives 28 to 35. With the longest delay, 39 + 15 + 35 = 89, so the last drop is over
        // before kEndFrame at 99.
        s->life = s->life0 = static_cast<uint8_t>((((r2 & 0xFF) >> 4) & 7) + 28);
        // A drop can end before its life is used up, when it reaches the ground.
        s->flags = kFxSpriteDieOnGround;
        s->texture = l->tex[3];
        s->colour = {48, 112, 192, 192};
        s->blend = 1;
        s->size = fx_rnd_spread(90, 0.8f);
        s->gravity = -0.05f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(180, 0.0f);
        s->velocity.y = fx_rnd_spread(180, 0.9f);
        s->velocity.z = fx_rnd_spread(180, 0.0f);
    }
}

constexpr FxRingArm kFlash = {.life = 8, .band = {0, 0, 0, 0}, .radius = 40.0f, .width = 0.0f, .growth = 0.0f};
constexpr FxRingArm kDisc = {
    .life = 26, .flags = kFxRingTintedRim, .band = {0, 0, 128, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f};
// The spin of 0.020943952 radians is 1.2 degrees about the vertical axis.
constexpr FxRayBurstArm kStar = {.life = 24, .flags = kFxRaysCompareAlways, .tip = {0, 0, 128, 0},
                                 .centre = {128, 128, 128, 96}, .rays = 60, .rise = 1.0f, .reach = 2.5f,
                                 .half_width = 0.7f, .spin = {0.0f, 0.020943952f, 0.0f}};

// Finds the point once and shares it, so all parts open around the same centre. The height is set
// after the query, which would overwrite it.
void impact(Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &p);
    p.y = kImpactHeight;
    sprays(l, p);
    fx_ring_pool_arm(l->rings, kRings, kFlash, p);
    fx_ring_pool_arm(l->rings, kRings, kDisc, p);
    blobs_and_drops(l, p);
    fx_ray_burst_pool_arm(l->rays, kRayPair, kStar, l->random, p);
    // The 3 is the delay that holds the light back behind the flash; 39 + 3 + 28 = 70 still lies
    // before the end.
    fx_point_light_arm(&l->light, 28, 3, 0, {96, 96, 255, 255}, 4.0f, p);
}

// No dust and no camera to prepare here, so the timeline's own start is enough.
void start(Layout* l) { fx_timeline_start(l, kDesc); }

// Returns on kEndFrame before anything is advanced. On the impact frame arming comes first, so the
// new records are ticked at once.
int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    // Kept in one flag so that the arming and the returned hit cannot fall on different frames.
    const bool hit = frame == kImpactFrame;
    if (hit) impact(l);
    fx_point_light_update(&l->light);
    fx_ring_pool_tick(l->rings, kRings);
    fx_ray_burst_tick(l->rays, kRayPair);
    fx_aimed_streak_burst_tick(l->streaks, kStreakBursts);
    fx_sprite_pool_tick(l->sprites, kSprites);
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b059_work_size = kWorkSize;

void b059_prolog() {}

void b059_epilog() { fx_timeline_light_epilog(); }

int32_t b059_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
