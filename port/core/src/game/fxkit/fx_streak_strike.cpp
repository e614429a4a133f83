/*
 * Runs a timeline that strikes at frames 58 and 69 and ends at frame 130. The start command sets
 * up the work record; each tick then reads the frame, arms a strike's effects when one is due, and
 * moves the light and the pools on. The second strike comes while effects of the first still live,
 * so the pools have room for both. Colours are not kept in the work record: a strike uses those
 * passed with its own tick.
 */
#include "port/core/src/game/fxkit/fx_streak_strike.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr uint32_t kWorkSize = kFxStreakStrikeWorkSize;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
// Positions in kTextures, not texture numbers: 1 stands for the entry 38 and 2 for the entry 45.
constexpr int32_t kSparkTexture = 1, kStreakTexture = 2;
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, nullptr, 0};

constexpr int32_t kHalos = 4;
constexpr int32_t kRayBursts = 2;
constexpr int32_t kSparks = 150;
constexpr int32_t kStreakBursts = 16;
constexpr int32_t kBurstsPerStrike = 8;
constexpr int32_t kSparksPerStrike = 75;

constexpr int32_t kFirstStrike = 58, kSecondStrike = 69;
constexpr int32_t kEndFrame = 130;
constexpr float kStrikeHeight = 15.0f;
// The bursts lean 60 degrees from the vertical towards the attacker, turned
// 45 degrees one way on the first strike and the other way on the second.
constexpr float kLeanBack = 0.5235988f;
constexpr float kQuarterTurnHalf = 0.7853982f;
constexpr float kStarSpin = 0.024434609f;  // 1.4 degrees a frame about y
constexpr float kLightDistance = 4.0f;

// The caller's work memory. The streaks and the random bytes lie in one block, so the distance a
// streak stores to them depends on this layout alone.
struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kHalos];
    FxRayBurst bursts[kRayBursts];
    FxSprite sparks[kSparks];
    FxAimedStreakBurst streaks[kStreakBursts];
    uint8_t unused[320];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// 0x80FF4020 gives r 0x20, g 0x40, b 0xFF and a 0x80.
FxRgba rgba(uint32_t word) {
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

// Clears the record it takes, so fields the caller leaves out are zero. Null means the pool gave
// none, and the strike then goes on without that ring.
FxRing* ring_spawn(Layout* l, uint8_t life, uint8_t delay) {
    FxRing* r = fx_pool_take(l->halos, kHalos);
    if (r == nullptr) return nullptr;
    std::memset(r, 0, sizeof(*r));
    r->life = r->life0 = life;
    r->delay = delay;
    return r;
}

void strike(Layout* l, const FxStreakStrikeColours& c, bool first) {
    Vec at = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &at);
    // The height is fixed, so the target gives the strike just its x and z.
    at.y = kStrikeHeight;

    Vec target = {0.0f, 0.0f, 0.0f}, owner = {0.0f, 0.0f, 0.0f};
    for (int32_t j = 0; j < kBurstsPerStrike; ++j) {
        FxAimedStreakBurst* b = fx_pool_take(l->streaks, kStreakBursts);
        if (b == nullptr) continue;
        std::memset(b, 0, sizeof(*b));
        b->life = b->life_total = 22;
        // The bursts start two ticks apart, the last after 14, so with a life of 22 a strike's
        // streaks last about 36 ticks, well past the second strike 11 frames later.
        b->delay = static_cast<uint8_t>(2 * j);
        b->flags = kFxStreakCompareAlways;
        b->texture = l->tex[kStreakTexture];
        b->cell = c.streak_cell;
        b->ray_count = 35;
        b->random_first = fx_rnd_byte();
        fx_aimed_streak_burst_link(b, l->random);
        b->spread = 0.9f;
        b->rise = 3.5f;
        b->half_width = 1.3f;
        b->length_cap = 7;
        b->colour_head = rgba(c.streak_head);
        b->colour_tail = rgba(c.streak_tail);
        b->position = at;
        fx_mask_position(l->head.target, &target);
        fx_mask_position(l->head.owner, &owner);
        const float dx = owner.x - target.x, dz = owner.z - target.z;
        // With a zero second argument the angle is a quarter turn at any distance above zero, so
        // the lean is 90 - 30 = 60 degrees however far apart the two stand.
        b->rotation.x = fx_atan2(fx_sqrtf(dx * dx + dz * dz), 0.0f) - kLeanBack;
        b->rotation.y = fx_atan2(dx, dz) + (first ? kQuarterTurnHalf : -kQuarterTurnHalf);
    }

    if (FxRing* flash = ring_spawn(l, 7, 3)) {
        flash->flags = kFxRingOnTop;
        flash->centre = {0xC0, 0xC0, 0xC0, 0xC0};
        flash->segments = 9;
        flash->radius = 40.0f;
        flash->position = at;
    }
    if (FxRing* halo = ring_spawn(l, 26, 0)) {
        halo->band = {0x40, 0x00, 0x80, 0x00};
        halo->centre = {0xC0, 0xC0, 0xC0, 0xC0};
        halo->segments = 9;
        halo->radius = 2.0f;
        halo->width = 2.0f;
        halo->growth = 1.0f;
        halo->position = at;
    }

    fx_ray_burst_pool_arm(l->bursts, kRayBursts,
                          {.life = 24,
                           .flags = kFxRaysCompareAlways,
                           .tip = rgba(c.ray_tip),
                           .centre = {0x80, 0x80, 0x80, 0xC0},
                           .rays = 80,
                           .rise = 1.0f,
                           .reach = 3.0f,
                           .half_width = 0.8f,
                           .spin = {0.0f, kStarSpin, 0.0f}},
                          l->random, at);

    for (int32_t i = 0; i < kSparksPerStrike; ++i) {
        FxSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        // Gives 32 to 39 ticks of life: a random 5 becomes 37. With the wait of 0 to 7 ticks, the
        // sparks neither start nor end all at once.
        s->life = s->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) | 32);
        s->flags = kFxSpriteBounce;
        s->texture = l->tex[kSparkTexture];
        s->colour = rgba(c.spark);
        s->blend = 1;
        s->size = 1.6f;
        s->growth = -0.03f;
        s->gravity = -0.06f;
        s->position = at;
        s->velocity.x = fx_rnd_spread(210, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.8f);
        s->velocity.z = fx_rnd_spread(210, 0.0f);
    }

    // Both strikes share one light, so the second arms the same record again.
    fx_point_light_arm(&l->light, 16, 3, 0, rgba(c.light), kLightDistance, at);
}

int32_t tick(Layout* l, const FxStreakStrikeColours& c) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    const bool strikes = frame == kFirstStrike || frame == kSecondStrike;
    // Striking before the pools tick gives the new records their first tick on this same frame.
    if (strikes) strike(l, c, frame == kFirstStrike);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_ring_pool_tick(l->halos, kHalos);
    fx_ray_burst_tick(l->bursts, kRayBursts);
    fx_aimed_streak_burst_tick(l->streaks, kStreakBursts);
    return strikes ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

// `work` must hold at least kFxStreakStrikeWorkSize bytes and be the same block from the start
// command on, as the frame count and the pools live in it.
int32_t fx_streak_strike_main(void* work, int32_t command, const FxStreakStrikeColours& colours) {
    auto* l = static_cast<Layout*>(work);
    switch (fx_timeline_command(command)) {
        case FxTimelineCmd::finish:
            return kFxTimelineFinished;
        case FxTimelineCmd::tick:
            return tick(l, colours);
        case FxTimelineCmd::start:
            fx_timeline_start(l, kDesc);
            return kFxTimelineGoOn;
    }
    return kFxTimelineFinished;
}
