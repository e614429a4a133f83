// b176: four blows on the target. Each throws five bursts of red streaks
// slanted to alternate sides of the line to the attacker, flashes a white disc,
// scatters red sparks, turns a star of rays and lights a warm light; the first
// also leaves a glowing disc. Dust rings the attacker's feet after the first.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"

namespace {

// Everything here is driven by the frame number: four listed frames each set off a blow, which
// fills slots in shared pools of streaks, rings, sparks and ray bursts and re-arms the single
// light. The pool ticks then advance and draw whatever is alive, whichever blow it came from. Dust
// runs beside this on a trigger of its own, set up at the start. A blow's number also selects its
// lean and side, so the per-blow tables must stay the same length as the list of frames.
constexpr uint32_t kWorkSize = 13548;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr int32_t kTexSpark = 1;
constexpr FxPointBind kPoints[4] = {{0, 46}, {1, 49}, {2, 65}, {3, 68}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
// The pools hold all four blows at once: 4 x 30 = 120 sparks, four flashes and one glow for 5
// halos, one ray burst each, and 4 x 5 = 20 streak bursts out of 24.
constexpr int32_t kSparks = 120, kHalos = 5, kRayBursts = 4, kStreakBursts = 24;
constexpr FxRayBurstArm kBlowRays = {.life = 20,
                                     .flags = kFxRaysCompareAlways,
                                     .tip = {0x80, 0x60, 0x00, 0x00},
                                     .centre = {0x80, 0x80, 0x80, 0x80},
                                     .rays = 40,
                                     .rise = 1.3f,
                                     .reach = 3.3f,
                                     .half_width = 0.9f,
                                     .spin = {0.0f, 0.034906585f, 0.0f},
                                     .keep_turn = true};
constexpr int32_t kBurstsPerBlow = 5, kSparksPerBlow = 30;

constexpr int32_t kBlowFrames[] = {81, 89, 96, 103};
// Leaves room for the last blow's sparks: armed at 103, with a delay of up to 7 and a life of up
// to 35, they are done by about 145.
constexpr int32_t kEndFrame = 151;
// The tick passes frame + 1, so 83 is reached on the frame numbered 82, one after the first blow.
constexpr int32_t kDustFrame = 83;  // compared with the counter after its raise
constexpr uint8_t kDustRing = 2;
constexpr float kBlowHeight = 13.0f;
constexpr float kSideTurn = 0.87266463f;  // 50 degrees either side of the line to the attacker
// Each blow's lean from the vertical is taken off a level line; its side alternates.
constexpr float kLeanBack[] = {0.7853982f, 0.6108653f, 0.0f, 0.0f};
constexpr float kSide[] = {1.0f, -1.0f, 1.0f, -1.0f};
constexpr FxRgba kRed = {0xC0, 0x08, 0x18, 0x80};

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxRing halos[kHalos];
    FxRayBurst bursts[kRayBursts];
    FxAimedStreakBurst streaks[kStreakBursts];
    FxGroundBurst dust;
};
using Layout = FxTimelineLayout<Work, kWorkSize>;
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    FxGroundBurst& g = l->w.dust;
    g.kind = static_cast<uint32_t>(fx_arena());
    g.mask = l->w.head.owner;
    g.facing = l->w.head.facing;
    g.trigger_frame[0] = kDustFrame;
    g.style[0] = kDustRing;
}

void arm_halo(FxRing* r, uint8_t life, uint8_t flags, FxRgba band, FxRgba centre, float radius, float width,
              const Vec& p) {
    // A taken slot may still hold an earlier ring, so it is wiped first and the fields not given
    // here stay zero.
    std::memset(r, 0, sizeof(*r));
    r->life = r->life0 = life;
    r->flags = flags;
    r->band = band;
    r->centre = centre;
    r->segments = 9;
    r->radius = radius;
    r->width = width;
    r->position = p;
}

void blow(Layout* l, int32_t n) {
    Work& w = l->w;
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, &c);
    // Only x and z come from the target's centre; all parts of the blow sit at this fixed height,
    // however tall the target is.
    c.y = kBlowHeight;

    Vec owner = {0.0f, 0.0f, 0.0f}, target = {0.0f, 0.0f, 0.0f};
    for (int32_t j = 0; j < kBurstsPerBlow; ++j) {
        FxAimedStreakBurst* b = fx_pool_take(w.streaks, kStreakBursts);
        if (b == nullptr) continue;
        std::memset(b, 0, sizeof(*b));
        b->life = b->life_total = 22;
        // The five bursts start 0, 2, 4, 6 and 8 frames after the blow.
        b->delay = static_cast<uint8_t>(2 * j);
        b->flags = kFxStreakLift | kFxStreakCompareAlways;
        b->texture = w.tex[kTexSpark];
        // Must follow the clearing above, which would otherwise wipe the link.
        fx_aimed_streak_burst_link(b, l->random);
        b->colour_head = kRed;
        b->colour_tail = {kRed.r, kRed.g, kRed.b, 0x40};
        b->ray_count = 35;
        b->random_first = fx_rnd_byte();
        b->length_cap = 8;
        b->spread = 0.8f;
        b->rise = 3.5f;
        b->half_width = 1.0f;
        b->position = c;
        fx_mask_position(w.head.owner, &owner);
        fx_mask_position(w.head.target, &target);
        const float dx = owner.x - target.x, dz = owner.z - target.z;
        // With any distance between the two, the arctangent of a positive length over 0 is a
        // quarter turn. Blow 0 therefore gets 90 - 45 = 45 degrees, blow 1 gets 90 - 35 = 55, and
        // the last two stay at 90.
        b->rotation.x = fx_atan2(fx_sqrtf(dx * dx + dz * dz), 0.0f) - kLeanBack[n];
        // The heading runs from the target towards the attacker, then turns 50 degrees to one
        // side; the sign flips from blow to blow.
        b->rotation.y = fx_atan2(dx, dz) + kSide[n] * kSideTurn;
    }

    if (FxRing* flash = fx_pool_take(w.halos, kHalos))
        arm_halo(flash, 6, kFxRingOnTop, {0, 0, 0, 0}, {0xF0, 0xF0, 0xF0, 0xF0}, 45.0f, 0.0f, c);
    if (n == 0) {
        if (FxRing* glow = fx_pool_take(w.halos, kHalos))
            arm_halo(glow, 42, kFxRingTintedRim, {0x80, 0x60, 0x00, 0x00}, {0x80, 0x80, 0x80, 0x80}, 16.0f, 2.0f, c);
    }

    for (int32_t i = 0; i < kSparksPerBlow; ++i) {
        FxSprite* s = fx_pool_take(w.sparks, kSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        // A life of 28 to 35 frames, drawn separately from the delay of 0 to 7, so sparks thrown
        // together neither start nor die together.
        s->life = s->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) + 28);
        s->flags = kFxSpriteBounce;
        s->texture = w.tex[kTexSpark];
        s->colour = kRed;
        s->blend = 1;
        s->size = 1.6f;
        // Even over the longest life the size stays positive: 1.6 - 35 x 0.03 = 0.55.
        s->growth = -0.03f;
        s->gravity = -0.06f;
        s->position = c;
        s->velocity.x = fx_rnd_spread(210, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.9f);
        s->velocity.z = fx_rnd_spread(210, 0.0f);
    }

    fx_ray_burst_pool_arm(w.bursts, kRayBursts, kBlowRays, l->random, c);

    // There is one light for the whole effect, so each blow takes it over from the one 7 or 8
    // frames earlier.
    fx_point_light_arm(&l->light, 8, 3, 0, {0xFF, 0xC0, 0x80, 0xFF}, 4.0f, c);
}

int32_t blow_of(int32_t frame) {
    // The bound is the number of blows; another blow needs this, the frame list, the lean and side
    // tables and the pool sizes extended together.
    for (int32_t n = 0; n < 4; ++n)
        if (kBlowFrames[n] == frame) return n;
    return -1;
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    const int32_t n = blow_of(frame);
    // Comes before the pool ticks, so what a blow arms gets its first step in the same frame.
    if (n >= 0) blow(l, n);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w.dust, frame + 1, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_ray_burst_tick(w.bursts, kRayBursts);
    fx_aimed_streak_burst_tick(w.streaks, kStreakBursts);
    fx_sprite_pool_tick(w.sparks, kSparks);
    // A hit is reported on each of the four blow frames, not just on the first.
    return n >= 0 ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b176_work_size = kWorkSize;

void b176_prolog() {}

void b176_epilog() { fx_timeline_light_epilog(); }

int32_t b176_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
