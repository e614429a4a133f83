// b155: an electric discharge. From tick 12 small jagged bolts crackle out of
// the attacker's joint with a pulsing blue flash and a blinking blue light
// that follows the joint; the ground is thrown up behind it and then before
// it; then a large flash and eighty sparks burst at the target, thick bolts
// crackle round it for twenty-four ticks, and eight longer bolts close the
// strike while the attacker keeps crackling.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolts.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// As in b154, the descriptor, the check on Layout and the exported size all take this value.
constexpr uint32_t kWorkSize = 14320;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr int32_t kSparkTexture = 1;
constexpr FxPointBind kPoints[1] = {{0, 44}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 1};
// kSparks equals the number strike asks for. For bolts the steady load is about 7 x 2 from crackle
// and 6 x 4 from around, 38 in all, so the eight closing bolts still fit in 60.
constexpr int32_t kDiscs = 25, kRipples = 3, kSparks = 80, kBolts = 60;
// These ticks are tied together. Crackling from 12 to 87 inclusive is 76 ticks, the same as the
// life given to the light. The bolts round the target run from 42 to 65 inclusive, 24 ticks, and
// the closing bolts come on the very next one. Moving one bound means checking its partner.
constexpr int32_t kLightTick = 12, kCrackleUntil = 87, kStrike = 42, kAroundUntil = 65, kClose = 66, kEnd = 100;
constexpr int32_t kBehindTick = 25, kBeforeTick = 41;
constexpr uint8_t kFanAway = 1, kFanTowards = 0;
constexpr float kStrikeHeight = 10.0f;
constexpr FxRgba kEdge = {0, 0, 128, 0}, kCore = {64, 64, 144, 56};

// The caller's work block is read as this struct. The functions below fill free slots in the
// pools, and tick then steps all of them, so a bolt or disc needs no further care once it is
// filled in.
struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing discs[kDiscs];
    FxGroundRing ripples[kRipples];  // stepped, never filled
    FxSprite sparks[kSparks];
    FxBolt bolts[kBolts];
    FxGroundBurst burst;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// ((rand >> 4) % range - range / 2) / 100 + lift.
// ((rand >> 4) % n) x 2 - n, in whole units: -n, -n + 2, ..., n - 2.
float even_step(int32_t n) { return static_cast<float>(fx_rnd(n) * 200 - n * 100) / 100.0f; }

// Both ground bursts are booked here in advance; tick merely passes them the current count. The
// second is due at 41, one tick before the strike.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->burst, l->head, kBehindTick, kFanAway, kBeforeTick, kFanTowards);
}

// Hands out a bolt with its timing, shape counts and colours set. The caller must test for null,
// which means the pool is full, and must still fill in half_width, start and end, because they are
// not set here.
FxBolt* bolt(Layout* l, uint8_t life, uint8_t points, uint8_t steps) {
    FxBolt* b = fx_pool_take(l->bolts, kBolts);
    if (b == nullptr) return nullptr;
    b->life = b->total = life;
    b->delay = 0;
    b->flags = kFxBoltGrowing | kFxBoltFadeEnds;
    b->points = points;
    b->steps = steps;
    b->edge_colour = kEdge;
    b->core_colour = kCore;
    return b;
}

// Draws a plain glowing disc out of a ring: width, growth and band are all zero, so just the
// centre colour and the radius given remain. A full pool drops the disc silently.
void disc(Layout* l, const Vec& at, uint8_t life, uint8_t flags, uint8_t alpha, float radius) {
    FxRing* d = fx_pool_take(l->discs, kDiscs);
    if (d == nullptr) return;
    d->life = d->life0 = life;
    d->delay = 0;
    d->flags = flags;
    d->band = {0, 0, 0, 0};
    d->centre = {112, 112, 255, alpha};
    d->segments = 9;
    d->radius = radius;
    d->width = 0.0f;
    d->growth = 0.0f;
    d->position = at;
}

// The centre is read afresh on each call, so the bolts of around and close_strike start from where
// the target is now, while the flash and sparks of strike keep the point they were given.
Vec strike_point(const Layout* l) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    c.y = kStrikeHeight;
    return c;
}

// Runs once a tick, and its bolts live for two, so each batch overlaps the next and the discharge
// looks unbroken while its shape keeps changing.
void crackle(Layout* l, int32_t c) {
    // A joint that gives no position leaves the crackle at the origin.
    Vec a = {0.0f, 0.0f, 0.0f};
    fx_point_query(l->head.owner, 0, &a);
    for (int i = 0; i < 7; ++i) {
        FxBolt* b = bolt(l, 2, 5, 3);
        if (b == nullptr) continue;
        b->half_width = fx_rnd_spread(100, 0.7f);
        b->start = a;
        // An argument of 9 gives -9, -7, ..., 7. These are all odd, so no offset is zero and each
        // end lies away from the joint on all three axes.
        const float dx = even_step(9), dy = even_step(9), dz = even_step(9);
        b->end = {a.x + dx, a.y + dy, a.z + dz};
    }
    // The disc lives for one tick and is replaced on the next. Its radius goes by the parity of
    // the count, 3 on tick 12 and 6 on tick 13, which makes the pulse.
    disc(l, a, 1, kFxRingNoFade | kFxRingOnTop, 160, (c & 1) ? 6.0f : 3.0f);
}

void strike(Layout* l) {
    const Vec c = strike_point(l);
    disc(l, c, 25, kFxRingBlink | kFxRingNoFade | kFxRingOnTop, 255, 25.0f);
    for (int32_t i = 0; i < kSparks; ++i) {
        FxSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        // Three random bits plus 16 give a life of 16 to 23 ticks, so the sparks die out unevenly.
        s->life = s->life0 = static_cast<uint8_t>(((fx_rand() >> 4) & 7) + 16);
        s->delay = 0;
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = l->tex[kSparkTexture];
        s->colour = {64, 96, 192, 128};
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = 0.0f;
        s->position = c;
        s->velocity.x = fx_rnd_spread(320, 0.0f);
        s->velocity.y = fx_rnd_spread(320, 0.0f);
        s->velocity.z = fx_rnd_spread(320, 0.0f);
    }
}

void around(Layout* l) {
    const Vec c = strike_point(l);
    for (int i = 0; i < 6; ++i) {
        FxBolt* b = bolt(l, 4, 8, 2);
        if (b == nullptr) continue;
        b->half_width = fx_rnd_spread(190, 1.5f);
        b->start = c;
        // An argument of 40 gives even offsets from -40 to 38, a far wider reach than the crackle
        // at the joint.
        const float dx = even_step(40), dy = even_step(40), dz = even_step(40);
        b->end = {c.x + dx, c.y + dy, c.z + dz};
    }
}

void close_strike(Layout* l) {
    const Vec c = strike_point(l);
    for (int i = 0; i < 8; ++i) {
        // The life of 0 is a placeholder: the real one, 8 to 23 ticks, is stored two lines below.
        // That assignment has to stay, and has to set total as well as life.
        FxBolt* b = bolt(l, 0, 6, 3);
        if (b == nullptr) continue;
        b->life = b->total = static_cast<uint8_t>(((fx_rand() >> 4) & 15) + 8);
        b->half_width = fx_rnd_spread(120, 0.7f);
        const float sx = even_step(8), sy = even_step(8);
        b->start = {c.x + sx, c.y + sy, c.z};
        // These offsets are added to the bolt's own shifted start, not to the target's centre. On
        // x, a start at -8 and a step of -14 put the end 22 units from the centre.
        const float ex = even_step(14), ey = even_step(14), ez = even_step(14);
        b->end = {b->start.x + ex, b->start.y + ey, b->start.z + ez};
    }
}

// The conditions are separate ifs because the phases overlap: from 42 to 65 the joint crackles
// while bolts surround the target. Updates follow the arming, so new items take their first step
// at once.
int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kLightTick) {
        // The position is left at zero because the light is to follow point 0 of the owner, set
        // just below. Both fields are in place before the light's first update later in this tick.
        fx_point_light_arm(&l->light, 76, 0, kFxLightBlink | kFxLightFollow, {64, 192, 255, 255}, 3.5f,
                           {0.0f, 0.0f, 0.0f});
        l->light.point = 0;
        l->light.mask = l->head.owner;
    }
    if (c == kStrike) strike(l);
    if (c >= kLightTick && c <= kCrackleUntil) crackle(l, c);
    if (c >= kStrike && c <= kAroundUntil) around(l);
    if (c == kClose) close_strike(l);

    fx_point_light_update(&l->light);
    fx_ground_burst_tick(&l->burst, c, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ground_rings_tick(l->ripples, kRipples);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_bolt_pool_tick(l->bolts, kBolts);
    // Unlike b154, which reports its hit once, this answers with a hit on each of the 24 ticks in
    // which around runs.
    return c >= kStrike && c <= kAroundUntil ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b155_work_size = kWorkSize;

void b155_prolog() {}

void b155_epilog() { fx_timeline_light_epilog(); }

int32_t b155_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
