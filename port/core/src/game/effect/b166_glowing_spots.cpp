// b166: the attacker shows a zoom blur of its own picture that thickens over
// the first frames and thins near the end; stars of rays and halos burst from
// two of its points; ten spots round the targets light up one after another,
// each a flat disc glowing up towards orange, a small textured ring, two
// scrolling columns and a few sparks; then a long light and a slight tremor.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

// Drives a fixed timeline in which tick compares the frame number with a few constants, arms
// records in Work and then steps every pool. The ten spots are armed together on one frame and
// staggered purely by their delay bytes. Two things change outside the shared helpers: glow_up
// brightens disc and ring colours, and blur_layers alters the layer count of the blur. Both run
// before the helpers, so the new values are in place when the records are stepped.
constexpr uint32_t kWorkSize = 7772;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 59, 18};
constexpr int32_t kTexRing = 3, kTexSpark = 4;
constexpr FxPointBind kPoints[2] = {{0, 50}, {1, 38}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
// The ten spots take 5 sparks each in one go, delayed ones included, so 50 of the 80 places are
// filled on a single frame.
constexpr int32_t kSparks = 80, kHalos = 3, kBursts = 2, kSpots = 10;

constexpr int32_t kFirstBurst = 18, kSecondBurst = 33, kSpotsFrame = 29, kLightFrame = 49, kEndFrame = 129;
constexpr int32_t kHitFirst = 49, kHitLast = 102;
// Layers change on even frames, so frames 0 to 12 add seven and frames 110 to 122 take seven away,
// bringing the count back to zero. Altering one range without the other would leave layers over or
// push the count below zero.
constexpr int32_t kThickenLast = 12, kThinFirst = 110, kThinLast = 122;
constexpr int32_t kSparksPerSpot = 5;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxRing halos[kHalos];
    FxRayBurst bursts[kBursts];
    FxScreenZoom blur[2];  // a pair; only the first is used
    FxTiltRing discs[kSpots];
    FxGroundRing rings[kSpots];
    FxColumnScroll columns[2 * kSpots];
    FxCameraShake shake;
};
struct Layout {
    Work w;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// A new field in Work needs a matching change of kWorkSize, which also feeds kDesc and
// b166_work_size.
static_assert(sizeof(Layout) == kWorkSize);

// (r % n x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>((fx_rnd(n) * 200 - n * 100) / 100); }

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_camera_shake_save(&l->w.shake);
}

void arm_blur(Work& w) {
    FxScreenZoom& b = w.blur[0];
    // A life of 183 outlasts the 129-frame timeline, so the blur's rise and fall come from its
    // layer count, which starts at zero here and is raised in the same tick.
    b.life = b.full_life = 183;
    b.delay = 0;
    b.flags = 0;
    b.layer_count = 0;
    b.blend_mode = 1;
    b.mask = w.head.owner;
    b.inset = 0.01f;
    b.colour = {0xA0, 0x60, 0x60, 0x28};
}

constexpr FxRayBurstArm kSpotRays = {.life = 16,
                                     .flags = kFxRaysCompareAlways,
                                     .tip = {0x00, 0x80, 0x80, 0x00},
                                     .centre = {0x80, 0x80, 0x80, 0x20},
                                     .rays = 100,
                                     .reach = 8.0f,
                                     .half_width = 1.0f,
                                     .spin = {0.0f, 0.017453292f, 0.0f}};

void burst_from(Layout* l, int32_t point) {
    Work& w = l->w;
    Vec q = {0.0f, 0.0f, 0.0f};
    fx_point_query(w.head.owner, point, &q);
    fx_ray_burst_pool_arm(w.bursts, kBursts, kSpotRays, l->random, q);
    // With no free halo the rays, armed just before, still appear.
    if (FxRing* h = fx_pool_take(w.halos, kHalos)) {
        std::memset(h, 0, sizeof(*h));
        h->life = h->life0 = 18;
        h->flags = kFxRingTintedRim | kFxRingOnTop;
        h->band = {0xC0, 0x00, 0x00, 0x40};
        h->centre = {0xC0, 0xC0, 0xC0, 0xC0};
        h->segments = 9;
        h->radius = 2.0f;
        h->width = 1.5f;
        h->growth = 1.0f;
        h->position = q;
    }
}

void arm_column(FxColumnScroll& c, uint32_t tex, uint8_t delay, const Vec& p, float radius, float u_scroll,
                float rise) {
    std::memset(&c, 0, sizeof c);
    c.life = c.life0 = 24;
    c.delay = delay;
    c.texture = tex;
    c.top = {0x80, 0x80, 0x80, 0x30};
    c.bottom = {0x80, 0x80, 0x80, 0x60};
    c.segments = 4;
    c.hold = 17;
    c.radius = radius;
    c.u_scroll = u_scroll;
    c.u_span = 1.0f;
    c.rise = rise;
    c.position = p;
}

void spawn_spark(Work& w, uint8_t delay, const Vec& p) {
    FxSprite* s = fx_pool_take(w.sparks, kSparks);
    // A full pool drops the spark silently.
    if (s == nullptr) return;
    std::memset(s, 0, sizeof(*s));
    s->life = s->life0 = 34;
    s->delay = delay;
    s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
    s->texture = w.tex[kTexSpark];
    s->colour = {0xC0, 0x60, 0x10, 0xC0};
    s->blend = 1;
    s->size = 3.0f;
    s->growth = 0.6f;
    s->gravity = -0.02f;
    s->position.x = p.x + fx_rnd_spread(150, 0.0f);
    s->position.y = p.y;
    s->position.z = p.z + fx_rnd_spread(150, 0.0f);
    s->velocity.x = fx_rnd_spread(50, 0.0f);
    s->velocity.y = fx_rnd_spread(150, 1.2f);
    s->velocity.z = fx_rnd_spread(50, 0.0f);
}

void spots(Work& w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, &c);
    for (int32_t i = 0; i < kSpots; ++i) {
        // Delays run from 0 to 36. The last spot is armed on frame 29, waits 36 ticks and lives
        // 54, which brings it to about frame 119, ahead of the end at 129. More spots or a longer
        // life would be cut off there.
        const uint8_t delay = static_cast<uint8_t>(4 * i);
        Vec p;
        p.x = c.x + even_step(18);
        p.y = 0.5f;
        // The offset is -10 to 8 in steps of two, moved 5 along the facing, while x spreads wider,
        // from -18 to 16.
        p.z = (w.head.facing * 5.0f + even_step(10)) + c.z;

        // Disc and ring use the same index on purpose: glow_up looks at the disc's delay and life
        // to decide whether the ring brightens too, so their timing has to match.
        FxTiltRing& d = w.discs[i];
        std::memset(&d, 0, sizeof d);
        d.life = d.total = 54;
        d.delay = delay;
        d.colour_b = {0x00, 0x00, 0x00, 0x10};
        d.colour_a = {0xA0, 0x00, 0x00, 0x00};
        d.segments = 9;
        d.radius_a = 18.0f;
        d.position = p;

        FxGroundRing& r = w.rings[i];
        std::memset(&r, 0, sizeof r);
        r.life = r.total = 54;
        r.delay = delay;
        r.texture = w.tex[kTexRing];
        r.colour_b = {0x80, 0x80, 0x80, 0x00};
        r.colour_a = {0x80, 0x80, 0x80, 0x00};
        r.segments = 9;
        r.radius_a = 1.0f;
        r.radius_b = 0.5f;
        r.growth_a = 0.4f;
        r.u_step = 0.25f;
        // The small lift keeps the ring out of the disc's plane, where the two flat shapes would
        // flicker against each other.
        r.position = {p.x, p.y + 0.05f, p.z};

        // Columns wait 24 ticks after their disc and sparks 20, so a spot glows before anything
        // rises from it. The largest delay is 60, well within a byte.
        const uint8_t later = static_cast<uint8_t>(delay + 24);
        arm_column(w.columns[2 * i], w.tex[kTexRing], later, p, 3.0f, -0.02f, 12.0f);
        arm_column(w.columns[2 * i + 1], w.tex[kTexRing], later, p, 6.0f, 0.01f, 10.0f);
        for (int32_t k = 0; k < kSparksPerSpot; ++k) spawn_spark(w, static_cast<uint8_t>(delay + 20), p);
    }
}

void light_up(Layout* l) {
    Work& w = l->w;
    fx_camera_shake_arm(&w.shake, 60, 0, 0.8f, 0.0f);
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, &c);
    // The targets' centre gives only x and z; the light hangs at a fixed height.
    c.y = 20.0f;
    fx_point_light_arm(&l->light, 64, 0, 0, {0xFF, 0x60, 0x40, 0xFF}, 3.5f, c);
}

// A byte that grows by `step` while it is at or below `limit`.
void grow(uint8_t& byte, uint8_t step, uint8_t limit) {
    // Passing a limit of 0xFF minus the step keeps the sum within the byte, as in 0xF8 + 7 = 0xFF;
    // a higher limit could wrap a bright colour round to dark.
    if (byte <= limit) byte = static_cast<uint8_t>(byte + step);
}

// Each live disc glows up towards orange while its ring's inner edge fades in.
void glow_up(Work& w) {
    for (int32_t i = 0; i < kSpots; ++i) {
        FxTiltRing& d = w.discs[i];
        // A disc still waiting must not brighten, or later spots would light up already glowing.
        if (d.delay != 0 || d.life == 0) continue;
        // Red climbs fastest and stops at 252 after 36 steps. Green and blue, at 4 and 3 a step,
        // reach only about 216 and 162 in a life of 54, which keeps the tint warm.
        grow(d.colour_b.r, 7, 0xF8);
        grow(d.colour_b.g, 4, 0xFB);
        grow(d.colour_b.b, 3, 0xFC);
        grow(d.colour_b.a, 4, 0xFB);
        grow(w.rings[i].colour_b.a, 4, 0xFB);
    }
}

void blur_layers(Work& w, int32_t frame) {
    if ((frame & 1) != 0) return;
    if (frame <= kThickenLast) ++w.blur[0].layer_count;
    if (frame >= kThinFirst && frame <= kThinLast) --w.blur[0].layer_count;
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    // This has to come before blur_layers, which adds the first layer on this same frame; the
    // other way round the reset would wipe it out.
    if (frame == 0) arm_blur(w);
    if (frame == kFirstBurst) burst_from(l, 0);
    if (frame == kSecondBurst) burst_from(l, 1);
    if (frame == kSpotsFrame) spots(w);
    if (frame == kLightFrame) light_up(l);
    glow_up(w);
    blur_layers(w, frame);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_camera_shake_update(&w.shake);
    fx_sprite_pool_tick(w.sparks, kSparks);
    fx_screen_zooms_tick(w.blur, 2);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_ray_burst_tick(w.bursts, kBursts);
    fx_tilt_rings_tick(w.discs, kSpots);
    fx_ground_rings_tick(w.rings, kSpots);
    fx_scroll_columns_tick(w.columns, 2 * kSpots);
    // The hit answer is returned on each of the 54 frames from 49 to 102, beginning with the frame
    // that arms the light and the shake.
    return frame >= kHitFirst && frame <= kHitLast ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b166_work_size = kWorkSize;

void b166_prolog() {}

void b166_epilog() { fx_timeline_light_epilog(); }

int32_t b166_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
