/*
 * Plays an attack that lands as two blows, one on each side of the target, with its timing and
 * look taken from the module record. The entry point picks a work layout with or without a camera
 * shake and hands start and tick to the timeline driver. A tick arms the ribbons at one count and
 * both blows at another, then updates the pools, so new records get their first update at once.
 * Pools have fixed sizes, and a piece that finds no free record is left out.
 */
#include "port/core/src/game/fxkit/fx_twin_impact.h"

#include <initializer_list>
#include <type_traits>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

constexpr int32_t kTextureCount = 5;
constexpr int32_t kRibbonTexture = 0, kQuadTexture = 2, kSparkTexture = 4;
// Sized for both blows together: 2 x 80 sparks, 2 x 4 streak bursts, and one ray burst and one
// quad set each. The discs also serve the shared flash.
constexpr int32_t kSparks = 160, kNodes = 40, kDiscs = 3, kRays = 2, kQuadSets = 2, kStreaks = 8;
constexpr int32_t kPointSparks = 80, kRisingSparks = 70;
constexpr FxRayBurstArm kRayStar = {.life = 24,
                                    .tip = {32, 32, 192, 0},
                                    .centre = {128, 128, 128, 128},
                                    .rays = 55,
                                    .rise = 0.7f,
                                    .reach = 1.8f,
                                    .half_width = 0.8f,
                                    .spin = {0.0f, 0.031415924f, 0.0f}};

struct NoShake {};

// The module that shakes the camera keeps its record before the dust; the
// other's layout has nothing there.
template <bool Shakes>
struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSpinSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxTrail ribbons[2];
    FxRing discs[kDiscs];
    FxRayBurst rays[kRays];
    FxCrossColumns quads[kQuadSets];
    FxStreakBurst streaks[kStreaks];
    [[no_unique_address]] std::conditional_t<Shakes, FxCameraShake, NoShake> shake;
    FxGroundBurst burst;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// The sizes differ by 36 bytes, the room the shake record takes. A field that changes either size
// stops the build here.
static_assert(sizeof(Layout<false>) == 15176 && sizeof(Layout<true>) == 15212);

template <bool Shakes>
void start(Layout<Shakes>* l, const FxTwinImpactModule& m) {
    fx_timeline_start(l, {m.work_size, m.textures, kTextureCount, m.points, 4});
    fx_ground_burst_start(&l->burst, l->head, m.first_dust, 1, m.second_dust, 2);
    if constexpr (Shakes) fx_camera_shake_save(&l->shake);
}

template <bool Shakes>
void arm_ribbons(Layout<Shakes>* l, const FxTwinImpactModule& m) {
    constexpr uint8_t kEdges[2][2] = {{1, 0}, {3, 2}};
    for (int i = 0; i < 2; ++i) {
        FxTrail& t = l->ribbons[i];
        t.life = t.life_total = 18;
        t.delay = 0;
        t.flags = kFxTrailTwice;
        t.texture = l->tex[kRibbonTexture];
        // Both ribbons share one pool, as the trail tick serves all trails from the first one's.
        // With 8 samples a rail they hold at most 2 x 2 x 8 = 32 of the 40 points.
        fx_trail_link(&t, l->nodes, kNodes);
        t.history = 8;
        t.mask = l->head.owner;
        t.width = 1.0f;
        t.colour_a = {128, 128, 128, 96};
        t.colour_b = m.ribbon_base;
        t.point_1 = kEdges[i][0];
        t.point_2 = kEdges[i][1];
    }
}

// `side` is +1 for the first blow and -1 for the second.
template <bool Shakes>
void point_blow(Layout<Shakes>* l, const FxTwinImpactModule& m, const Vec& p, float side) {
    const bool tilted = m.tilt != 0.0f;
    // The sign follows the side, so the two blows lean opposite ways. With a tilt of 0, `turn` is
    // neither built nor read.
    const float tilt = side * m.tilt * l->head.facing;
    fx_ray_burst_pool_arm(l->rays, kRays, kRayStar, l->random, p);
    // Searches only the first point_flash_records discs, a count that must not exceed kDiscs. With
    // 1, the second blow finds it taken and gets no flash of its own.
    if (FxRing* d = fx_pool_take(l->discs, m.point_flash_records)) {
        d->life = d->life0 = m.point_flash_life;
        d->delay = 0;
        d->flags = kFxRingOnTop;
        d->band = {0, 0, 0, 0};
        d->centre = {192, 192, 192, 192};
        d->segments = 9;
        d->radius = 0.0f;
        d->width = 1.5f;
        d->growth = m.point_flash_growth;
        d->position = p;
    }
    Mtx turn;
    if (tilted) {
        const Vec angles = {0.0f, 0.0f, tilt};
        mtx_euler_rotation(turn, &angles);
    }
    for (int32_t k = 0; k < kPointSparks; ++k) {
        FxSpinSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        s->life = s->total = 24;
        // Gives 8 to 23: the upper four bits of the byte are 0 to 15.
        s->delay = static_cast<uint8_t>(((fx_rand() & 0xFF) >> 4) + 8);
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->texture = l->tex[kSparkTexture];
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->colour = {192, 64, 32, 128};
        s->size = 1.5f;
        s->growth = -0.05f;
        s->position = p;
        s->position.x += fx_rnd_spread(400, 0.0f);
        s->position.z += fx_rnd_spread(400, 0.0f);
        // The first 70 sparks take the lift as given, the last 10 its opposite.
        s->velocity = {0.0f, fx_rnd_spread(280, k < kRisingSparks ? m.spark_lift : -m.spark_lift), 0.0f};
        // Only the velocity is tilted; the starting points stay spread level around the blow.
        if (tilted) mtx_mult_vec(turn, &s->velocity, &s->velocity);
    }
    for (int32_t i = 0; i < 4; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks);
        if (b == nullptr) continue;
        // Gives 16 to 23, so the four bursts need not end together.
        b->life = b->life_total = static_cast<uint8_t>(16 + ((fx_rand() >> 4) & 7));
        b->delay = 0;
        b->flags = kFxStreakCompareAlways;
        b->texture = l->tex[m.streak_texture];
        b->ray_count = 25;
        b->random_first = fx_rnd_byte();
        b->cell = m.streak_atlas_cell;
        fx_streak_burst_link(b, l->random);
        b->spread = m.streak_reach;
        b->half_width = m.streak_half_width;
        b->half_width_step = m.streak_width_step;
        b->length_cap = m.streak_tail_frames;
        const uint8_t red = static_cast<uint8_t>(128 + ((fx_rand() >> 4) & 63));
        // The sum is cut to a byte, so the module's base must not exceed 192: 192 + 63 = 255.
        const uint8_t green = static_cast<uint8_t>(m.streak_green_base + ((fx_rand() >> 4) & 63));
        b->colour_head = {red, green, m.streak_head_blue, 128};
        b->colour_tail = m.streak_tail_color;
        b->position = p;
    }
    if (FxCrossColumns* q = fx_pool_take(l->quads, kQuadSets)) {
        q->life = q->total = 24;
        q->delay = 0;
        q->flags = 0;
        q->texture = l->tex[kQuadTexture];
        q->count = 45;
        q->first = fx_rnd_byte();
        q->cell = m.quad_cell;
        fx_cross_columns_link(q, l->random);
        q->rise = m.quad_rise;
        q->spread = 3.0f;
        q->half_width = 0.4f;
        q->colour = m.quad_colour;
        q->position = p;
        if (tilted) q->turn = {0.0f, 0.0f, tilt};
    }
}

template <bool Shakes>
void impact(Layout<Shakes>* l, const FxTwinImpactModule& m) {
    // Zeroed first, so that a value the calls leave unwritten is the origin and not stack
    // contents.
    Vec c = {0.0f, 0.0f, 0.0f}, o = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    fx_mask_position(l->head.owner, &o);
    // Across the line from the attacker to the target, level.
    const Vec aim = fx_aim_up_axis({c.x - o.x, 0.0f, c.z - o.z});
    Mtx across;
    mtx_euler_rotation(across, &aim);
    Vec first = {0.0f, 0.0f, 0.0f};
    // The +1 side comes first: it has first call on the pools, and its point is the one the light
    // may use.
    for (const float side : {1.0f, -1.0f}) {
        const Vec local = {side > 0.0f ? m.first_side : -m.first_side, 0.0f, 0.0f};
        Vec p;
        mtx_mult_vec(across, &local, &p);
        // The target centre's y is left out, so the module's height counts from y 0 and not from
        // the centre.
        p = {p.x + c.x, p.y + m.height, p.z + c.z};
        if (side > 0.0f) first = p;
        point_blow(l, m, p, side);
    }
    Vec on_target = {0.0f, 0.0f, 0.0f};
    if (!m.light_at_first_blow) {
        fx_mask_center(l->head.target, &on_target);
        on_target.y = m.height;
    }
    // Searches all the discs, after both blows have taken theirs, so the shared flash uses what
    // they left.
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) {
        d->life = d->life0 = m.flash_life;
        d->delay = 0;
        d->flags = m.flash_flags;
        d->band = {0, 0, 0, 0};
        d->centre = {192, 192, 192, m.flash_alpha};
        d->segments = 9;
        d->radius = m.flash_radius;
        d->width = 0.0f;
        d->growth = 0.0f;
        if (m.light_at_first_blow) {
            // The centre is read only when a record is free, straight into it.
            fx_mask_center(l->head.target, &d->position);
            d->position.y = m.height;
        } else {
            d->position = on_target;
        }
    }
    fx_point_light_arm(&l->light, 30, 0, 0, m.light_colour, 3.5f, m.light_at_first_blow ? first : on_target);
    if constexpr (Shakes) fx_camera_shake_arm(&l->shake, 12, 0, 14.0f, 0.5f);
}

template <bool Shakes>
int32_t tick(Layout<Shakes>* l, const FxTwinImpactModule& m) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    // Returns before the pools are updated, so nothing here is queued on the end count.
    if (c == m.end) return kFxTimelineFinished;
    if (c == m.ribbon_tick) arm_ribbons(l, m);
    if (c == m.impact) impact(l, m);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&l->burst, c, FxEaseAngle::degrees_of_life);
    if constexpr (Shakes) fx_camera_shake_update(&l->shake);
    fx_spin_sprites_tick(l->sparks, kSparks, FxEaseAngle::degrees_of_life);
    fx_trail_tick(l->ribbons, 2, FxSplineSum::linear_term_first);
    fx_streak_burst_tick(l->streaks, kStreaks);
    // Just one of the two ring calls runs in a tick; the flag moves the flashes from before the
    // rays and columns to after them.
    if (!m.flashes_drawn_last) fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(l->rays, kRays);
    fx_cross_columns_tick(l->quads, kQuadSets);
    if (m.flashes_drawn_last) fx_ring_pool_tick(l->discs, kDiscs);
    return c == m.impact ? kFxTimelineHit : kFxTimelineGoOn;
}

template <bool Shakes>
int32_t run(void* work, int32_t command, const FxTwinImpactModule& m) {
    return fx_timeline_main<Layout<Shakes>>(
        work, command, [&m](Layout<Shakes>* l) { start(l, m); },
        [&m](Layout<Shakes>* l) { return tick(l, m); });
}

}  // namespace

int32_t fx_twin_impact_main(void* work, int32_t command, const FxTwinImpactModule& m) {
    // The flag must stay the same for every command on one work area: the other layout would look
    // for the burst, light and random bytes 36 bytes away.
    return m.shakes ? run<true>(work, command, m) : run<false>(work, command, m);
}
