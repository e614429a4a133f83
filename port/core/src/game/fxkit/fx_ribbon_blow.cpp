/*
 * Plays one module's effect as a timeline over a single work block passed in by the caller. A
 * start command prepares the block and each later tick moves it on by one count. The block is the
 * only state kept between calls, so every call cuts it into the same typed pools again. Three
 * counts from the module drive the ticks: one arms the ribbon, one arms the whole blow at the
 * target and one ends the effect. Arming fills records, and the pool ticks later in the same call
 * advance them, so start must come before the first tick.
 */
#include "port/core/src/game/fxkit/fx_ribbon_blow.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_tilt_ring_trio.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
// Slots in kTextures and in the block's texture words, not texture numbers: slot 1 stands for
// entry 38. Reordering the table means changing these with it.
constexpr int32_t kRibbonTexture = 0, kSparkTexture = 1, kStreakTexture = 2, kQuadTexture = 3;
// A quarter of pi, 45 degrees in radians. The facing multiplies it, so 1 and -1 turn by the same
// angle in opposite directions.
constexpr float kEighthTurn = 0.7853982f;
// Sparks asked for by one blow. The pool holds 140, so an empty pool has 20 records to spare.
constexpr int32_t kBlowSparks = 120;

// The pools lie one after another behind the head and its texture words; the
// rings only where the module keeps them.
struct Layout {
    FxTimelineHead* head;
    uint32_t* tex;
    FxSpinSprite* sparks;
    FxTrailPoint* nodes;
    FxTrail* ribbon;
    FxRing* discs;
    FxTiltRing* rings;
    FxRayBurst* star;
    FxCrossColumns* quads;
    FxStreakBurst* streaks;
    FxGroundBurst* burst;
    FxPointLight* light;
    uint8_t* random;
};

// Walks a pointer through the block. The order and sizes have to match what fx_ribbon_blow_pools
// adds up, and m has to give the same ring count on every call: another count would shift each
// pool behind the rings.
Layout layout_of(void* work, const FxRibbonBlowModule& m) {
    Layout l;
    l.head = static_cast<FxTimelineHead*>(work);
    auto* p = static_cast<uint8_t*>(work) + sizeof(FxTimelineHead);
    // Hands out the current position, then steps over the bytes. No padding is added, so a pool
    // begins exactly where the one before it ends.
    auto take = [&p](size_t bytes) {
        uint8_t* at = p;
        p += bytes;
        return at;
    };
    l.tex = reinterpret_cast<uint32_t*>(take(kTextureCount * sizeof(uint32_t)));
    l.sparks = reinterpret_cast<FxSpinSprite*>(take(kFxRibbonBlowSparks * sizeof(FxSpinSprite)));
    l.nodes = reinterpret_cast<FxTrailPoint*>(take(kFxRibbonBlowNodes * sizeof(FxTrailPoint)));
    l.ribbon = reinterpret_cast<FxTrail*>(take(sizeof(FxTrail)));
    l.discs = reinterpret_cast<FxRing*>(take(kFxRibbonBlowDiscs * sizeof(FxRing)));
    // With no rings this takes zero bytes and l.rings gets the same address as l.star. Arming or
    // ticking rings would then write into the star, hence the tests for m.rings > 0 further down.
    l.rings = reinterpret_cast<FxTiltRing*>(take(static_cast<size_t>(m.rings) * sizeof(FxTiltRing)));
    l.star = reinterpret_cast<FxRayBurst*>(take(sizeof(FxRayBurst)));
    l.quads = reinterpret_cast<FxCrossColumns*>(take(sizeof(FxCrossColumns)));
    l.streaks = reinterpret_cast<FxStreakBurst*>(take(kFxRibbonBlowStreaks * sizeof(FxStreakBurst)));
    l.burst = reinterpret_cast<FxGroundBurst*>(take(sizeof(FxGroundBurst)));
    // These two are found from work_size, not from where the pools ended, so work_size has to
    // cover the pools as well as them.
    l.light = fx_timeline_light(work, m.work_size);
    l.random = fx_timeline_random(work, m.work_size);
    return l;
}

void start(Layout* l, const FxRibbonBlowModule& m) {
    const FxTimelineDesc desc = {m.work_size, kTextures, kTextureCount, m.points, 2};
    fx_timeline_start(l->head, desc);
    // Takes the head as input, so it must follow fx_timeline_start, which is handed that head
    // first.
    fx_ground_burst_start(l->burst, *l->head, m.dust_ticks[0], m.dust_kinds[0], m.dust_ticks[1], m.dust_kinds[1]);
}

// Writes the one ribbon record in place without asking whether it is in use, so a second call
// would overwrite a running ribbon. The nodes it is linked to lie in the same block.
void arm_ribbon(Layout* l, const FxRibbonBlowModule& m) {
    FxTrail& t = *l->ribbon;
    t.life = t.life_total = m.ribbon_life;
    t.delay = 0;
    t.flags = kFxTrailTwice;
    t.texture = l->tex[kRibbonTexture];
    fx_trail_link(&t, l->nodes, kFxRibbonBlowNodes);
    t.history = 8;
    t.mode = 0;
    t.point_1 = 1;
    t.point_2 = 0;
    t.point_3 = 0;
    t.mask = l->head->owner;
    t.width = 1.0f;
    t.colour_a = {80, 80, 128, 96};
    t.colour_b = m.ribbon_colour_b;
}

// The module sets only rise, reach and half width; life, colours, ray count and spin are shared by
// all modules. The random bytes are the same ones the streaks and quads are given.
void star(Layout* l, const FxRibbonBlowModule& m, const Vec& c) {
    fx_ray_burst_arm(l->star,
                     {.life = 24,
                      .tip = {64, 0, 128, 0},
                      .centre = {128, 128, 128, 192},
                      .rays = 60,
                      .rise = m.star_rise,
                      .reach = m.star_reach,
                      .half_width = m.star_half_width,
                      .spin = {0.0f, 0.031415924f, 0.0f}},
                     l->random, c);
}

// Disc record 0 is kept for the glow and written directly. The flash searches from record 1 on, so
// neither can take the other's record.
void glow(Layout* l, const FxRibbonBlowModule& m, const Vec& c) {
    FxRing& d = l->discs[0];
    d.life = d.life0 = m.glow_life;
    d.delay = 0;
    d.flags = kFxRingOnTop;
    d.band = {64, 0, 128, 0};
    d.centre = {192, 192, 192, 192};
    d.segments = 9;
    d.radius = 2.0f;
    d.width = 2.0f;
    d.growth = m.glow_growth;
    d.position = c;
    d.velocity = {0.0f, 0.0f, 0.0f};
    d.offset = {0.0f, 0.0f, 0.0f};
}

// The short wide flash takes disc record 1, or 2 when 1 is busy.
void flash(Layout* l, const Vec& c) {
    // The start moves up by one and the count down by one, which keeps the search inside the three
    // discs. With both records busy the flash is dropped and the blow goes on.
    FxRing* d = fx_pool_take(l->discs + 1, kFxRibbonBlowDiscs - 1);
    if (d == nullptr) return;
    d->life = d->life0 = 9;
    d->delay = 1;
    d->flags = kFxRingOnTop;
    d->band = {0, 0, 0, 0};
    d->centre = {192, 192, 192, 192};
    d->segments = 9;
    d->radius = 45.0f;
    d->width = 0.0f;
    d->growth = 0.0f;
    d->position = c;
}

void streaks(Layout* l, const FxRibbonBlowModule& m, const Vec& c) {
    for (int32_t i = 0; i < kFxRibbonBlowStreaks; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kFxRibbonBlowStreaks);
        // A burst that finds no free record is skipped before any random number is drawn for it.
        if (b == nullptr) continue;
        // The mask leaves 0 to 7, so a streak_life of 20 gives lives from 20 to 27. The sum has to
        // stay below 256 to fit the byte.
        b->life = b->life_total = static_cast<uint8_t>(((fx_rand() >> 4) & 7) + m.streak_life);
        b->delay = 0;
        b->flags = kFxStreakCompareAlways;
        b->texture = l->tex[kStreakTexture];
        fx_streak_burst_link(b, l->random);
        b->ray_count = m.streak_count;
        b->random_first = fx_rnd_byte();
        b->cell = m.streak_cell;
        b->length_cap = m.streak_tail;
        b->rise = 0.0f;
        b->spread = 1.8f;
        b->half_width = m.streak_half_width;
        b->half_width_step = m.streak_width_step;
        // Red and green each land between 128 and 159, so the bursts differ a little in tint while
        // blue stays at 128.
        const uint8_t red = static_cast<uint8_t>(128 + ((fx_rand() >> 4) & 31));
        const uint8_t green = static_cast<uint8_t>(128 + ((fx_rand() >> 4) & 31));
        b->colour_head = {red, green, 128, 128};
        b->colour_tail = m.streak_tail_colour;
        b->position = c;
    }
}

void sparks(Layout* l, const Vec& c) {
    Mtx turn;
    // The facing is the same for all sparks, so the turn about z is built once before the loop.
    const Vec angles = {0.0f, 0.0f, l->head->facing * kEighthTurn};
    mtx_euler_rotation(turn, &angles);
    for (int32_t i = 0; i < kBlowSparks; ++i) {
        FxSpinSprite* s = fx_pool_take(l->sparks, kFxRibbonBlowSparks);
        if (s == nullptr) continue;
        s->life = s->total = 24;
        // Delays run from 8 to 23, which spreads out the sparks' starts.
        s->delay = static_cast<uint8_t>(((fx_rand() >> 4) & 15) + 8);
        // Keeps two random bits: the flags are 0, 0x10, 0x20 or 0x30.
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->texture = l->tex[kSparkTexture];
        s->colour = {192, 64, 32, 128};
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 1.4f;
        s->growth = -0.05f;
        s->spin = 0.0f;
        s->position.x = c.x + fx_rnd_spread(280, 0.0f);
        s->position.y = c.y;
        s->position.z = c.z + fx_rnd_spread(280, 0.0f);
        // The first half flies up, the second down, both turned an eighth by the facing.
        s->velocity = {0.0f, fx_rnd_spread(240, i < kBlowSparks / 2 ? 1.4f : -1.4f), 0.0f};
        // The velocity is set along y first because the turn acts on that direction. At 45 degrees
        // it splits into equal amounts of x and y. The spark's position is not turned.
        mtx_mult_vec(turn, &s->velocity, &s->velocity);
    }
}

void rings(Layout* l, const FxRibbonBlowModule& m, const Vec& c) {
    static constexpr FxTiltRingTrio kTrio = {.life = 20,
                                             .delay_step = 1,
                                             .colour_b = {0, 64, 0, 0},
                                             .colour_a = {128, 128, 128, 128},
                                             .growth_a = 2.0f,
                                             .growth_b = 1.5f};
    fx_tilt_ring_trio_arm(l->rings, m.rings, kTrio, c);
}

// There is one quad record, overwritten on each call. Its turn uses the same facing angle as the
// sparks.
void quads(Layout* l, const Vec& c) {
    FxCrossColumns& q = *l->quads;
    q.life = q.total = 28;
    q.delay = 0;
    q.flags = 0;
    q.texture = l->tex[kQuadTexture];
    q.count = 20;
    q.first = fx_rnd_byte();
    q.cell = 0;
    fx_cross_columns_link(&q, l->random);
    q.rise = 2.2f;
    q.spread = 1.0f;
    q.half_width = 3.0f;
    q.colour = {128, 128, 128, 128};
    q.position = c;
    q.turn = {0.0f, 0.0f, l->head->facing * kEighthTurn};
}

void blow(Layout* l, const FxRibbonBlowModule& m) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head->target, &c);
    // Replaces the height from the target's mask with the module's, so it has to come after
    // fx_mask_center. Only x and z follow the target.
    c.y = m.height;
    star(l, m, c);
    glow(l, m, c);
    if (m.flash) flash(l, c);
    streaks(l, m, c);
    sparks(l, c);
    if (m.rings > 0) rings(l, m, c);
    quads(l, c);
    fx_point_light_arm(l->light, 30, 0, 0, m.light_colour, 3.5f, c);
}

// One count of the timeline. The module's counts are tested for equality, so each event belongs to
// exactly one value of c.
int32_t tick(Layout* l, const FxRibbonBlowModule& m) {
    const int32_t c = fx_timeline_frame(l->head) + 1;
    // Comes first, so the last count arms, updates and draws nothing. An event set to this same
    // count would not happen.
    if (c == m.end_tick) return kFxTimelineFinished;
    if (c == m.ribbon_tick) arm_ribbon(l, m);
    // Arms before the updates below, so the new records get their first tick in this same call.
    if (c == m.blow_tick) blow(l, m);
    fx_point_light_update(l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(l->burst, c, FxEaseAngle::degrees_of_life);
    fx_streak_burst_tick(l->streaks, kFxRibbonBlowStreaks);
    fx_spin_sprites_tick(l->sparks, kFxRibbonBlowSparks, FxEaseAngle::degrees_of_life);
    fx_trail_tick(l->ribbon, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(l->discs, kFxRibbonBlowDiscs);
    fx_ray_burst_tick(l->star, 1);
    fx_cross_columns_tick(l->quads, 1);
    if (m.rings > 0) fx_tilt_rings_tick(l->rings, m.rings);
    // The hit is reported on the very count that arms the blow, and on no other.
    return c == m.blow_tick ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

// The layout holds only pointers into work and is rebuilt on each call. Finish returns without
// touching the pools.
int32_t fx_ribbon_blow_main(void* work, int32_t command, const FxRibbonBlowModule& m) {
    Layout l = layout_of(work, m);
    switch (fx_timeline_command(command)) {
    case FxTimelineCmd::finish:
        return kFxTimelineFinished;
    case FxTimelineCmd::start:
        start(&l, m);
        return kFxTimelineGoOn;
    case FxTimelineCmd::tick:
        break;
    }
    return tick(&l, m);
}
