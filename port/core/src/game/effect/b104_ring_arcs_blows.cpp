// b104: dust rings the attacker, a turning star of blue-tipped rays opens at it
// and a shrinking flash with a blue-white light; seven curved arcs are laid to
// the target and trains of rings run along them, each ending in a blow near the
// target with a flash, a spray of streaks and crossed quads, under a second,
// blinking light.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_tex_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// Drives the effect from one tick counter: tick() compares the frame number plus one with fixed
// ticks, arms records in the Layout pools, then steps every pool. lay_arcs() writes seven paths at
// tick 70, ring() reads them point by point as the ticks pass, and blow() strikes near the end of
// each, so the paths must be laid before any ring is placed. Stars, streaks and quads share one
// table of random bytes. ring() and blow() skip a shape when its pool has no record free.
constexpr uint32_t kWorkSize = 16048;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr int32_t kBlowStreakTexture = 1, kQuadTexture = 2;
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, nullptr, 0};
// Room for the peak load: seven arcs each add a ring per tick and a ring lives six, which gives 7
// * 6 = 42; the burst in lay_arcs() plus seven blows need 8 streak records; seven blows of three
// quad sets need 21 of the 25.
constexpr int32_t kBillboards = 50, kStars = 2, kStreaks = 8, kDiscs = 9, kRings = 42, kSets = 25;
constexpr FxCrossColumnsArm kBlades = {.life = 26,
                                       .count = 25,
                                       .cell = 12,
                                       .rise = 3.2f,
                                       .spread = 1.5f,
                                       .half_width = 0.3f,
                                       .colour = {64, 64, 128, 128}};
constexpr FxRingArm kBlowDisc = {.life = 27, .band = {32, 0, 128, 64}, .radius = 5.0f, .width = 0.0f, .growth = 0.3f};
constexpr int32_t kArcs = 7, kArcPoints = 32;
// No length may exceed kArcPoints, and each must be at least 2 because lay_arcs() divides by the
// length minus one. All seven differ, so no two blows share a tick: length 16 strikes at 84,
// length 31 at 99.
constexpr int32_t kArcLength[kArcs] = {26, 22, 20, 31, 16, 28, 18};
constexpr int32_t kDust = 20, kStar = 36, kFlash = 40, kArcsLaid = 70, kSecondLight = 86, kEnd = 140;
// An arc's last ring comes at 70 + n - 1, so the blow falls one tick ahead of it: with n = 26 the
// blow is at 94 and the last ring at 95.
constexpr int32_t kBlowAfter = 68;  // arc i's blow falls in tick n_i + 68
constexpr float kBulge = 35.0f;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite billboards[kBillboards];  // nothing spawns here
    FxRayBurst stars[kStars];
    FxStreakBurst streaks[kStreaks];
    FxRing discs[kDiscs];
    FxTexRing rings[kRings];
    Vec arcs[kArcs][kArcPoints];
    FxCrossColumns sets[kSets];
    FxGroundBurst burst;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    FxGroundBurst& g = l->burst;
    g.kind = static_cast<uint32_t>(fx_arena());
    g.mask = l->head.owner;
    g.facing = l->head.facing;
    g.trigger_frame[0] = kDust;
    g.style[0] = 2;
}

Vec owner_at(const Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.owner, &p);
    return p;
}

constexpr FxRayBurstArm kStarRays = {.life = 34,
                                     .tip = {0, 0, 96, 16},
                                     .centre = {128, 128, 128, 128},
                                     .rays = 140,
                                     .reach = 1.8f,
                                     .half_width = 0.8f,
                                     .spin = {0.0f, 0.034906585f, 0.0f}};

void star(Layout* l) { fx_ray_burst_pool_arm(l->stars, kStars, kStarRays, l->random, owner_at(l)); }

FxRing* disc(Layout* l) { return fx_pool_take(l->discs, kDiscs); }

void flash(Layout* l) {
    const Vec p = owner_at(l);
    if (FxRing* d = disc(l)) {
        d->life = d->life0 = 28;
        d->delay = 0;
        d->flags = kFxRingOnTop | kFxRingNoFade;
        d->band = {64, 0, 96, 64};
        d->centre = {176, 176, 176, 176};
        d->segments = 9;
        // With growth -1.5 over 28 ticks the disc loses 42 of its 43.5, so the radius stays above
        // zero for its whole life.
        d->radius = 43.5f;
        d->width = 2.0f;
        d->growth = -1.5f;
        d->position = p;
        d->velocity = {0.0f, 0.0f, 0.0f};
        d->offset = {0.0f, 0.0f, 0.0f};
    }
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.owner, &c);
    // The light sits at the owner's centre, whereas the disc uses its position. Its 28 ticks from
    // 40 are over well before tick 86 arms the same record again.
    fx_point_light_arm(&l->light, 28, 0, 0, {128, 192, 255, 255}, 4.0f, c);
}

void lay_arcs(Layout* l) {
    const Vec p = owner_at(l);
    Vec t = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.target, &t);
    const Vec d = {t.x - p.x, t.y - p.y, t.z - p.z};
    const float length = vec_mag(&d);
    // These angles turn the y axis onto the line to the target. Each path can then be built
    // upright, with y as the distance travelled and x and z as the sideways bulge, before it is
    // turned and moved to the owner.
    const Vec angles = fx_aim_up_axis(d);
    Mtx turn;
    mtx_euler_rotation(turn, &angles);
    for (int32_t i = 0; i < kArcs; ++i) {
        const int32_t n = kArcLength[i];
        Vec* arc = l->arcs[i];
        arc[0] = p;
        const float side = fx_radians(static_cast<float>(40 * i + 150));
        const float cs = fx_dcos(side), ss = fx_dsin(side);
        const float spans = static_cast<float>(n - 1);
        for (int32_t j = 1; j < n; ++j) {
            // Half a sine wave, zero at both ends and 35 in the middle, so the arcs part at the
            // owner and meet again at the target. For n = 31 each step is 6 degrees, and j = 15
            // gives 90 degrees, the full bulge, at half the length.
            const float bow = fx_dsin(fx_radians(static_cast<float>(j) * (180.0f / spans))) * kBulge;
            const Vec q = {cs * bow, static_cast<float>(j) * length / spans, ss * bow};
            Vec w;
            mtx_mult_vec(turn, &q, &w);
            arc[j] = {w.x + p.x, w.y + p.y, w.z + p.z};
        }
    }
    if (FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks)) {
        fx_streak_burst_fill(b,
                             {.life = 18,
                              .delay = 0,
                              .life_length = 18,
                              .flags = kFxStreakCompareAlways,
                              .texture = l->tex[kQuadTexture],
                              .head_color = {64, 64, 176, 128},
                              .tail_color = {48, 48, 176, 16},
                              .count = 150,
                              .first = fx_rnd_byte(),
                              .cell = 4,
                              .lag = 3,
                              .length = 2.5f,
                              .half_width = 1.5f,
                              .width_growth = 0.0f,
                              .pos = owner_at(l)},
                             l->random);
    }
}

void ring(Layout* l, int32_t i, int32_t u) {
    FxTexRing* r = fx_pool_take(l->rings, kRings);
    if (r == nullptr) return;
    const Vec* arc = l->arcs[i];
    r->life = r->full_life = 6;
    r->delay = 0;
    r->flags = kFxTexRingCompareAlways | kFxTexRingHalf | kFxTexRingShortFade;
    r->color_b = {0, 0, 192, 64};
    r->color_a = {128, 128, 128, 192};
    r->blend_mode = kFxBlendAdd;
    r->segments = 9;
    r->tex_index = 43;
    r->tilt = 0.0f;
    r->radius_a = 10.0f;
    r->radius_b = 4.0f;
    r->grow_a = 0.0f;
    r->grow_b = 0.0f;
    r->tex_repeat = 2.0f;
    // Odd arcs twist one way and even arcs the other, 45 degrees more with each ring: u = 3 gives
    // -135 or 135.
    r->start_angle = (i & 1 ? -45.0f : 45.0f) * static_cast<float>(u);
    r->angle_step = 0.0f;
    r->pos = arc[u];
    // The ring at the arc's last point takes the turn of the one before it.
    const int32_t from = u + 1 < kArcLength[i] ? u : u - 1;
    const Vec& a = arc[from];
    const Vec& b = arc[from + 1];
    r->rot = fx_aim_up_axis({b.x - a.x, b.y - a.y, b.z - a.z});
}

// range is in hundredths of a unit and centred on zero: offset(2000) with a draw of 1500 gives
// (1500 - 1000) / 100 = 5.
float offset(int32_t range) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f; }

void blow(Layout* l) {
    Vec q = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.target, &q);
    q.x += offset(2000);
    q.y += offset(1800);
    q.z += offset(900);
    if (FxRing* d = disc(l)) fx_ring_arm(d, kBlowDisc, q);
    if (FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks)) {
        fx_streak_burst_fill(b,
                             {.life = 28,
                              .delay = 0,
                              .life_length = 28,
                              .flags = kFxStreakCompareAlways,
                              .texture = l->tex[kBlowStreakTexture],
                              .head_color = {128, 80, 32, 192},
                              .tail_color = {128, 64, 32, 64},
                              .count = 35,
                              .first = fx_rnd_byte(),
                              .cell = 0,
                              .lag = 9,
                              .length = 1.7f,
                              .half_width = 0.8f,
                              .width_growth = 0.0f,
                              .pos = q},
                             l->random);
        }
    for (int32_t k = 0; k < 3; ++k) {
        // Drawn before the pool is asked, and in the fixed order a, b, c, so these three draws are
        // made whether or not a set is free.
        const int32_t a = fx_rnd(90), b = fx_rnd(90), c = fx_rnd(90);
        FxCrossColumns* s = fx_pool_take(l->sets, kSets);
        if (s == nullptr) continue;
        fx_cross_columns_arm(s, kBlades, l->tex[kQuadTexture], l->random, q, 0.0f);
        // The second set gets 90 degrees more about z and the third 90 more about x, which swings
        // them away from the first: a = 30 becomes 120 when k is 2.
        const int32_t x = a + (k == 2 ? 90 : 0), z = c + (k == 1 ? 90 : 0);
        s->turn = {fx_radians(static_cast<float>(x)), fx_radians(static_cast<float>(b)),
                   fx_radians(static_cast<float>(z))};
    }
}

int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kStar) star(l);
    if (c == kFlash) flash(l);
    // Must come before the ring loop: on this same tick u is 0, and ring() already reads points 0
    // and 1 of each arc.
    if (c == kArcsLaid) lay_arcs(l);
    if (c == kSecondLight) {
        Vec t = {0.0f, 0.0f, 0.0f};
        fx_mask_center(l->head.target, &t);
        fx_point_light_arm(&l->light, 36, 2, kFxLightBlink, {128, 192, 255, 255}, 4.0f, t);
    }
    const int32_t u = c - kArcsLaid;
    for (int32_t i = 0; i < kArcs; ++i)
        if (u >= 0 && u < kArcLength[i]) ring(l, i, u);
    bool hit = false;
    for (int32_t i = 0; i < kArcs; ++i) {
        if (c != kArcLength[i] + kBlowAfter) continue;
        blow(l);
        hit = true;
    }
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&l->burst, c, FxEaseAngle::degrees_of_life);
    fx_tex_rings_tick(l->rings, kRings);
    fx_sprite_pool_tick(l->billboards, kBillboards);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(l->stars, kStars);
    fx_streak_burst_tick(l->streaks, kStreaks);
    fx_cross_columns_tick(l->sets, kSets);
    // Seven ticks report a hit, one for each arc, the first at 84 and the last at 99.
    return hit ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b104_work_size = kWorkSize;

void b104_prolog() {}

void b104_epilog() { fx_timeline_light_epilog(); }

int32_t b104_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
