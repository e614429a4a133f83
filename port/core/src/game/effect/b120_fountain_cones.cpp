// b120: while the attacker winds up, puffs rise from the floor under two of
// its joints (drops and ripples on the shore); eight flared cones of light
// open at two joints; then a flash, a blinking orange light and a short
// vertical camera shake mark the release, and a fountain of line sparks,
// growing glows and spinning ray stars pours from one joint for forty ticks.
// A second run of floor puffs follows before the end.
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_cone_bands.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_ground_ripple.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_rising_sprays.h"
#include "port/core/src/game/fxkit/fx_spark_lines.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// The static_assert under Layout ties this number to the struct, so changing a pool count or
// adding a field means changing it too.
constexpr uint32_t kWorkSize = 16132;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {0, 38, 45, 52, 7};
// These index kTextures and Layout::tex and are not texture numbers themselves: kConeTexture is 4,
// which selects texture 7.
constexpr int32_t kGlowTexture = 0, kRippleTexture = 3, kConeTexture = 4;
// The first number of each pair is what point() takes. Points 0 and 1 give the axis, and point 1
// also the fountain's source; 2 to 5 are the feet, and 6 and 7 anchor the cones.
constexpr FxPointBind kPoints[8] = {{0, 9}, {1, 10}, {2, 5}, {3, 7}, {4, 27}, {5, 29}, {6, 21}, {7, 22}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 8, true};
constexpr int32_t kGlows = 50, kDiscs = 3, kStars = 16, kPuffs = 100, kRipples = 12, kCones = 8, kSparks = 200;
constexpr FxGroundRippleArm kRipple = {.life = 18, .radius_a = 3.0f, .growth_a = 0.9f, .growth_b = 0.4f};
constexpr FxRayBurstArm kStar = {.life = 16,
                                 .tip = {128, 112, 0, 0},
                                 .centre = {128, 128, 128, 96},
                                 .rays = 30,
                                 .rise = 1.0f,
                                 .reach = 5.0f,
                                 .half_width = 1.0f,
                                 .spin = {0.0f, 0.013962635f, 0.0f},
                                 .keep_turn = true};
// Both ends of a range count, so fountain runs on ticks 35 to 75, which is 41 ticks. Stars are
// armed on the first 35 of them only, up to tick 69.
constexpr int32_t kCone = 22, kRelease = 35, kFountainUntil = 75, kStarsUntil = 69, kEnd = 140;
constexpr int32_t kHitFrom = 36, kHitUntil = 73;
constexpr int32_t kPuffsFrom = 18, kPuffsUntil = 61, kLatePuffsFrom = 96, kLatePuffsUntil = 113;
constexpr int32_t kRipplesFrom = 29, kRipplesUntil = 34;
constexpr int32_t kSparksPerTick = 12, kGlowsPerTick = 2;
constexpr uint32_t kShore = 2;
constexpr float kHalfTurn = 3.1415927f;

// Pools have fixed sizes and hand out slots through fx_pool_take. The source field is written
// once, by release, and read by fountain on that tick and later ones, so the fountain stays where
// point 1 was at release even if the joint moves on.
struct Layout {
    FxTimelineHead head;
    uint32_t arena;
    uint32_t tex[kTextureCount];
    FxSprite glows[kGlows];
    FxRing discs[kDiscs];
    FxRayBurst stars[kStars];
    FxGroundPuff puffs[kPuffs];
    FxGroundRing ripples[kRipples];
    FxConeBand cones[kCones];
    FxSparkLine sparks[kSparks];
    FxCameraShake shake;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
    Vec source;
};
static_assert(sizeof(Layout) == kWorkSize);

// ((rand >> 4) % range - range / 2) / 100 + lift.
Vec point(const Layout* l, int32_t p) {
    // Starting from zero keeps the result defined even if the query writes nothing.
    Vec v = {0.0f, 0.0f, 0.0f};
    fx_point_query(l->head.owner, p, &v);
    return v;
}

void cones(Layout* l) {
    // The axis runs from point 1 to point 0. It is measured once, on the tick the cones open, and
    // copied into each of them.
    const Vec a0 = point(l, 0), a1 = point(l, 1);
    const Vec d = {a0.x - a1.x, a0.y - a1.y, a0.z - a1.z};
    struct Shape {
        float radius_a, radius_b, height, scroll;
    };
    // Four shapes at two anchors fill the eight slots of the pool exactly. From the first shape to
    // the last, radius_b grows from 0.5 to 5 while the height falls from 20 to 7, so the later
    // cones lie flatter and wider around the narrow one.
    constexpr Shape kShapes[4] = {{1.0f, 0.5f, 20.0f, 0.2f}, {1.0f, 3.0f, 15.0f, 0.2f},
                                  {1.0f, 4.5f, 10.0f, 0.1f}, {1.0f, 5.0f, 7.0f, 0.1f}};
    for (uint8_t anchor : {uint8_t{6}, uint8_t{7}}) {
        for (const Shape& s : kShapes) {
            FxConeBand* c = fx_pool_take(l->cones, kCones);
            if (c == nullptr) continue;
            c->life = c->life0 = 58;
            c->delay = 0;
            c->flags = kFxConeStoredAxis | kFxConeEnvelope;
            c->texture = l->tex[kConeTexture];
            c->segments = 3;
            c->point_a = anchor;
            c->point_b = 0;
            c->mask = l->head.owner;
            c->radius_a = s.radius_a;
            c->radius_b = s.radius_b;
            c->height = s.height;
            c->scroll = s.scroll;
            c->colour_b = {128, 128, 128, 0};
            c->colour_a = {128, 128, 128, 128};
            c->axis = d;
        }
    }
}

// This has to run before fountain on tick 35, because it sets the source that fountain reads on
// that same tick.
void release(Layout* l) {
    l->source = point(l, 1);
    // Width and growth are both zero, so the disc is described by its radius of 18 alone. With no
    // free slot the disc is left out, while the light and the shake are still armed.
    if (FxRing* d = fx_pool_take(l->discs, kDiscs))
        fx_ring_arm(d,
                    {.life = 47,
                     .flags = kFxRingBlink | kFxRingNoFade | kFxRingOnTop,
                     .band = {0, 0, 0, 0},
                     .radius = 18.0f,
                     .width = 0.0f,
                     .growth = 0.0f},
                    l->source);
    fx_point_light_arm(&l->light, 51, 0, kFxLightBlink, {255, 128, 96, 255}, 3.5f, l->source);
    fx_camera_shake_arm(&l->shake, 8, 0, 12.0f, 0.6f);
}

void fountain(Layout* l, int32_t c) {
    if (c <= kStarsUntil) fx_ray_burst_pool_arm(l->stars, kStars, kStar, l->random, l->source);
    for (int32_t i = 0; i < kSparksPerTick; ++i) {
        FxSparkLine* s = fx_pool_take(l->sparks, kSparks);
        // Twelve sparks a tick with lives of 16 to 31 can ask for more than the pool's 200 slots.
        // A null slot is therefore expected, and that spark is simply skipped.
        if (s == nullptr) continue;
        // The low four bits are dropped and the next four kept: a draw of 0x1230 becomes 0x123,
        // then 3, for a life of 19.
        s->life = s->life0 = static_cast<uint8_t>(16 + ((fx_rand() >> 4) & 15));
        s->delay = 0;
        s->flags = kFxSparkBounce;
        s->line_width = 20;
        s->gravity = 10;
        s->position = l->source;
        s->velocity.x = fx_rnd_spread(300, 0.0f);
        // By the formula noted above point(), this gives 0 to 2.79, so no spark starts downwards,
        // while x and z are spread evenly about zero.
        s->velocity.y = fx_rnd_spread(280, 1.4f);
        s->velocity.z = fx_rnd_spread(300, 0.0f);
    }
    for (int32_t i = 0; i < kGlowsPerTick; ++i) {
        FxSprite* g = fx_pool_take(l->glows, kGlows);
        if (g == nullptr) continue;
        g->life = g->life0 = 38;
        g->delay = 0;
        g->flags = 0x80;  // none of the pool's behaviours
        g->texture = l->tex[kGlowTexture];
        g->colour = {192, 192, 192, 192};
        g->blend = kFxBlendAdd;
        g->cell = 0;
        g->size = 0.1f;
        g->growth = 0.4f;
        g->gravity = 0.0f;
        g->position = l->source;
        g->velocity.x = fx_rnd_spread(100, 0.0f);
        g->velocity.y = fx_rnd_spread(120, 0.75f);
        g->velocity.z = fx_rnd_spread(100, 0.0f);
    }
}

void drops(Layout* l, const Mtx m, const Vec& f, int32_t t, int32_t c) {
    // Drawn once per call, so the three drops at one foot share their forward speed. Before facing
    // is applied, the first run gives 0 to 2.99 and the late run 0 to 0.99.
    const float s = (t == 1 ? fx_rnd_spread(300, 1.5f) : fx_rnd_spread(100, 0.5f)) * l->head.facing;
    for (int i = 0; i < 3; ++i) {
        FxGroundPuff* p = fx_pool_take(l->puffs, kPuffs);
        if (p == nullptr) continue;
        p->life = p->total = 24;
        p->delay = static_cast<uint8_t>((fx_rand() >> 4) & 7);
        // The mask keeps two bits, giving one of four values: 0, 0x10, 0x20 or 0x30.
        p->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        p->kind = static_cast<uint8_t>(l->arena);
        p->gravity = 10;
        p->shade = 0;
        p->alpha_add = static_cast<uint8_t>((fx_rand() >> 4) & 15);
        p->size = 2.5f;
        p->growth = 0.6f;
        p->position = {f.x, 0.1f, f.z};
        const Vec local = {fx_rnd_spread(150, 0.0f), s, 0.0f};
        mtx_mult_vec(m, &local, &p->velocity);
        // This must follow the rotation, which writes all three components. The rotated height is
        // thrown away for 0.25 to 1.74, so each drop starts upwards whichever way the attacker
        // faces.
        p->velocity.y = fx_rnd_spread(150, 1.0f);
    }
    // Ripples come on each tick from 29 to 34, but in the late run only on odd ticks, 97 to 113.
    if ((c >= kRipplesFrom && c <= kRipplesUntil) || (c >= kLatePuffsFrom && (c & 1)))
        fx_ground_ripple_arm(l->ripples, kRipples, kRipple, l->tex[kRippleTexture], f);
}

void dust(Layout* l, const Mtx m, const Vec& f, float k) {
    for (int i = 0; i < 2; ++i) {
        FxGroundPuff* p = fx_pool_take(l->puffs, kPuffs);
        if (p == nullptr) continue;
        p->life = p->total = 22;
        p->delay = static_cast<uint8_t>((fx_rand() >> 4) & 3);
        p->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        p->kind = static_cast<uint8_t>(l->arena);
        p->gravity = 0;
        p->size = 3.0f;
        p->growth = 0.7f;
        p->position = f;
        const float x = fx_rnd_spread(100, 0.0f);
        // The lift carries the sign of facing. With facing 1 and k 3.7 the speed is 2.65 to 4.74;
        // with k 0.7 it is -0.35 to 1.74, so some late dust drifts back. Unlike drops, dust keeps
        // the rotated velocity whole.
        const float y = fx_rnd_spread(210, l->head.facing * k);
        const Vec local = {x, y, fx_rnd_spread(100, 0.0f)};
        mtx_mult_vec(m, &local, &p->velocity);
    }
}

void floor_puffs(Layout* l, int32_t t, int32_t c) {
    // The run number picks the feet: run 1 uses points 2 and 4, run 2 uses points 3 and 5.
    Vec feet[2] = {point(l, t + 1), point(l, t + 3)};
    const Vec a0 = point(l, 0), a1 = point(l, 1);
    // The height difference is left out, so the aim follows only the horizontal direction from
    // point 0 to point 1. The x angle is then replaced by a quarter turn, and the other angles
    // stay as aimed.
    Vec angles = fx_aim_up_axis({a1.x - a0.x, 0.0f, a1.z - a0.z});
    angles.x = kHalfTurn / 2.0f;
    Mtx m;
    mtx_euler_rotation(m, &angles);
    const float k = t == 1 ? 3.7f : 0.7f;
    for (Vec& f : feet) {
        f.y = 0.0f;
        if (l->arena == kShore) drops(l, m, f, t, c);
        else dust(l, m, f, k);
    }
}

int32_t tick(Layout* l) {
    // Ticks are numbered one above the timeline's frame: frame 21 is tick 22, when the cones open.
    // The constants above are in ticks.
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    // The last tick returns before anything is spawned or updated.
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kCone) cones(l);
    if (c == kRelease) release(l);
    if (c >= kRelease && c <= kFountainUntil) fountain(l, c);
    if (c >= kPuffsFrom && c <= kPuffsUntil) floor_puffs(l, 1, c);
    if (c >= kLatePuffsFrom && c <= kLatePuffsUntil) floor_puffs(l, 2, c);
    // Updates follow the spawning above, so whatever was armed this tick is already in its pool
    // when that pool is ticked.
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(l->glows, kGlows);
    fx_spark_lines_tick(l->sparks, kSparks);
    fx_ground_puffs_tick(l->puffs, kPuffs, FxEaseAngle::degrees_of_life);
    fx_ground_rings_tick(l->ripples, kRipples);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(l->stars, kStars);
    fx_cone_bands_tick(l->cones, kCones);
    fx_camera_shake_update(&l->shake);
    return c >= kHitFrom && c <= kHitUntil ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b120_work_size = kWorkSize;

void b120_prolog() {}

void b120_epilog() { fx_timeline_light_epilog(); }

int32_t b120_main(void* work, int32_t command) {
    return fx_timeline_main<Layout>(
        work, command,
        [](Layout* l) {
            fx_timeline_start(l, kDesc);
            fx_camera_shake_save(&l->shake);
        },
        tick);
}
