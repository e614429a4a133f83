// b143: the screen is redrawn as a radial zoom about the attacker, deepening
// and later easing off; stars of rays and flashes burst from two of its
// joints; bubbles rise one a tick round the target, each leaving a ripple ring,
// and pop with splashes, small ray stars and flashes under a blinking light
// high above the target.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// Plays a fixed score on one tick counter: tick() fills the screen zoom, two bursts at the
// attacker's joints, the bubbles with their ripples and the light at set counts, then ticks the
// pools. The bubbles have their own stepper, bubbles_tick(), and are all armed at once with rising
// delays. Their remaining life links them to the rest: when it stands at 8, pop() takes puffs, a
// ray star and a flash from the shared pools. Arming and popping come before the pools are ticked,
// so new items get their first step on the same tick.
constexpr uint32_t kWorkSize = 13244;
constexpr int32_t kTextureCount = 6;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 59, 18, 52};
constexpr int32_t kPuffTexture = 4;
constexpr int32_t kBubbleTexture = 19;  // fetched by the bubbles' step itself
constexpr FxPointBind kPoints[2] = {{0, 61}, {1, 70}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
// Discs and rays have 34 slots, one for each of the two joint bursts and the 32 pops, so no burst
// waits for a slot to come free.
constexpr int32_t kPuffs = 80, kBubbles = 32, kDiscs = 34, kRays = 34, kZooms = 2, kRings = 32;
constexpr int32_t kZoomFill = 1, kFirstBurst = 23, kSecondBurst = 41, kBubbleTick = 42, kLightTick = 110;
constexpr int32_t kHitFrom = 110, kHitUntil = 143, kEnd = 160;
// Compared with the life left, not the age: a bubble pops with 8 ticks to go and fades out under
// its own splash.
constexpr uint8_t kPopLife = 8;

constexpr uint8_t kBubblePulseHeight = 0x01;
constexpr uint8_t kBubblePulseWidth = 0x02;
constexpr uint8_t kBubbleCompareAlways = 0x04;
constexpr uint8_t kBubbleNoFade = 0x40;

// A bubble rising and growing on an eased path, its outline pulsing, with a
// flat footprint where it meets the ground.
struct FxBubble {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t full_life;
    uint8_t flags;
    int32_t ease_ticks;
    FxRgba colour;
    float scale;
    float scale_step;
    float pulse;       // a share of the scale
    float pulse_rate;  // degrees a tick of age
    Vec pos;
    Vec vel;
};
// Holds only while the fields pack without gaps; kWorkSize counts on this size too.
static_assert(sizeof(FxBubble) == 52);

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite puffs[kPuffs];
    FxBubble bubbles[kBubbles];
    FxRing discs[kDiscs];
    FxRayBurst rays[kRays];
    FxScreenZoom zooms[kZooms];
    FxTiltRing rings[kRings];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void fill_zoom(Layout* l) {
    FxScreenZoom& z = l->zooms[0];
    z.life = z.full_life = 101;
    // Layers start at none because tick() adds them one by one, the first on this same tick.
    z.delay = 0;
    z.flags = 0;
    z.layer_count = 0;
    z.blend_mode = kFxBlendAdd;
    z.mask = l->head.owner;
    z.inset = 0.01f;
    z.colour = {96, 96, 160, 40};
}

void flash(Layout* l, const Vec& p, FxRgba band, FxRgba centre, float radius, float width) {
    // With no free slot the flash is left out and the rest of the burst goes on.
    FxRing* d = fx_pool_take(l->discs, kDiscs);
    if (d == nullptr) return;
    d->life = d->life0 = 18;
    d->delay = 0;
    d->flags = kFxRingOnTop | kFxRingTintedRim;
    d->band = band;
    d->centre = centre;
    d->segments = 9;
    d->radius = radius;
    d->width = width;
    d->growth = 1.0f;
    d->position = p;
}

constexpr FxRayBurstArm kPointRays = {.life = 16,
                                      .flags = kFxRaysCompareAlways,
                                      .tip = {128, 128, 0, 0},
                                      .centre = {128, 128, 128, 32},
                                      .rays = 100,
                                      .reach = 8.0f,
                                      .half_width = 1.0f,
                                      .spin = {0.0f, 0.017453292f, 0.0f},
                                      .keep_turn = true};
constexpr FxRayBurstArm kBubbleRays = {.life = 16,
                                       .flags = kFxRaysCompareAlways,
                                       .tip = {0, 0, 128, 0},
                                       .centre = {128, 128, 128, 48},
                                       .rays = 20,
                                       .reach = 0.0f,  // each star draws its own
                                       .half_width = 1.5f,
                                       .keep_turn = true,
                                       .keep_spin = true};

void point_burst(Layout* l, int32_t point) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_point_query(l->head.owner, point, &p);
    fx_ray_burst_pool_arm(l->rays, kRays, kPointRays, l->random, p);
    flash(l, p, {0, 0, 192, 64}, {192, 192, 192, 192}, 2.0f, 1.5f);
}

void bubbles(Layout* l) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    for (int32_t i = 0; i < kBubbles; ++i) {
        FxBubble& b = l->bubbles[i];
        b.life = b.full_life = 72;
        // Bubble i waits i ticks, so one appears each tick from count 42 to 73. Its ring gets the
        // same delay and sets off with it.
        b.delay = static_cast<uint8_t>(i);
        // Odd bubbles pulse in width and even ones in height, so neighbours do not throb alike.
        b.flags = (i & 1) ? kBubblePulseWidth : kBubblePulseHeight;
        b.ease_ticks = 32;
        b.colour = {128, 128, 128, 64};
        b.scale = 3.5f;
        b.scale_step = fx_rnd_spread(20, 0.06f);
        b.pulse = 0.2f;
        b.pulse_rate = 20.0f;
        // A grid of steps 2 units wide: a draw of 7 gives 0 and a draw of 10 gives 6.
        const float x = static_cast<float>(fx_rnd(14) * 200 - 1400) / 100.0f;
        const float z = static_cast<float>(fx_rnd(14) * 200 - 1400) / 100.0f;
        // The centre starts below the ground, at the depth of the starting scale, so the bubble
        // comes up through it. The patch is moved 7 units along z by the target's facing.
        b.pos = {c.x + x, -3.5f, c.z + l->head.facing * 7.0f + z};
        b.vel = {0.0f, fx_rnd_spread(210, 1.9f), 0.0f};

        FxTiltRing& r = l->rings[i];
        r.life = r.total = 24;
        r.delay = static_cast<uint8_t>(i);
        r.flags = 0;
        r.colour_b = {0, 64, 128, 0};
        r.colour_a = {0, 64, 128, 56};
        r.segments = 9;
        r.radius_a = 1.4f;
        r.radius_b = 1.0f;
        r.growth_a = 0.6f;
        r.growth_b = 0.5f;
        // Just above the ground, and above the footprint that bubble_quad() draws at 0.01.
        r.position = {b.pos.x, 0.1f, b.pos.z};
    }
}

void pop(Layout* l, const Vec& b) {
    for (int i = 0; i < 2; ++i) {
        FxSprite* s = fx_pool_take(l->puffs, kPuffs);
        if (s == nullptr) continue;
        s->life = s->life0 = 22;
        s->delay = 0;
        // Two flag bits are picked at random, so puffs come in four kinds.
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->texture = l->tex[kPuffTexture];
        s->colour = {96, 96, 128, 128};
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 3.5f;
        s->growth = 0.7f;
        s->gravity = 0.0f;
        s->position = b;
        s->velocity.x = fx_rnd_spread(80, 0.0f);
        s->velocity.y = fx_rnd_spread(80, 0.0f);
        s->velocity.z = fx_rnd_spread(80, 0.0f);
    }
    // The bubbles' star reaches a random length, drawn after its first byte.
    if (FxRayBurst* r = fx_ray_burst_pool_arm(l->rays, kRays, kBubbleRays, l->random, b))
        r->reach = fx_rnd_spread(150, 3.0f);
    flash(l, b, {0, 0, 128, 0}, {144, 144, 144, 80}, 1.0f, 0.0f);
}

void bubble_quad(const FxBubble& b, uint32_t texture, const Vec (&corners)[4], const Mtx m, bool compare_always) {
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, kFxBlendAdd, compare_always);
    fx_tl_prim_texture(&q, texture, kFxWrapClamp, kFxWrapClamp);
    fx_tl_quad_cell(&q, fx_atlas_cell(0));
    FxRgba colour = b.colour;
    // Fades over the last 15 ticks in steps of a sixteenth: an alpha of 64 gives 60 at life 15, 32
    // at the pop and 0 at the end.
    if (!(b.flags & kBubbleNoFade) && b.life <= 15) colour.a = static_cast<uint8_t>((colour.a >> 4) * b.life);
    static_assert(sizeof colour == sizeof q.colour);
    std::memcpy(&q.colour, &colour, sizeof colour);
    fx_tl_prim_draw(&q, corners, m);
}

void bubbles_tick(FxBubble* bubbles) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    const uint32_t texture = fx_host().texture_lookup(kBubbleTexture);
    for (int32_t i = 0; i < kBubbles; ++i) {
        FxBubble& b = bubbles[i];
        if (b.life == 0) continue;
        // Life stands still during the delay, so a late bubble lives as long as the first.
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        --b.life;
        // Life has just gone down, so the first age is 1 and the divisions of the path start
        // there.
        const int32_t age = b.full_life - b.life;
        if (age < b.ease_ticks) {
            const float angle = fx_radians(static_cast<float>(age) * (180.0f / static_cast<float>(b.ease_ticks)));
            // Falls from nearly 1 to 0 over 32 ticks and is 0.5 at age 16. The shares of ages 1 to
            // 31 add up to 15.5, so a rise of 2 a tick lifts the bubble 31 units in all. The scale
            // grows by its full step meanwhile.
            const float e = (fx_dcos(angle) + 1.0f) * 0.5f;
            b.pos = {b.pos.x + e * b.vel.x, b.pos.y + e * b.vel.y, b.pos.z + e * b.vel.z};
            b.scale += b.scale_step;
        }
        // At 20 degrees a tick one pulse takes 18 ticks; with a share of 0.2 a scale of 3.5 swings
        // between 2.8 and 4.2.
        const float r = b.scale + b.pulse * b.scale * fx_dcos(fx_radians(static_cast<float>(age) * b.pulse_rate));
        const float w = (b.flags & kBubblePulseWidth) ? r : b.scale;
        const float h = (b.flags & kBubblePulseHeight) ? r : b.scale;
        const float y = b.pos.y;
        if (h > y) {
            // Where the bubble's ellipse meets the ground.
            const float rho = fx_sqrtf(w * w - y * y * (w * w) / (h * h));
            Mtx m;
            fx_tl_euler(view, {0.0f, 0.0f, 0.0f}, {b.pos.x, 0.01f, b.pos.z}, m);
            // Laid flat in the ground plane, unlike the quad below, which is turned to the camera.
            const Vec flat[4] = {{-rho, 0.0f, rho}, {rho, 0.0f, rho}, {rho, 0.0f, -rho}, {-rho, 0.0f, -rho}};
            bubble_quad(b, texture, flat, m, true);
        }
        Mtx m;
        fx_tl_billboard(view, b.pos, m);
        const Vec facing[4] = {{-w, h, 0.0f}, {w, h, 0.0f}, {w, -h, 0.0f}, {-w, -h, 0.0f}};
        bubble_quad(b, texture, facing, m, (b.flags & kBubbleCompareAlways) != 0);
    }
}

int32_t tick(Layout* l) {
    // Frame 0 is count 1, so the schedule's numbers are one above the frame.
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kZoomFill) fill_zoom(l);
    if (c == kFirstBurst) point_burst(l, 0);
    if (c == kSecondBurst) point_burst(l, 1);
    if (c == kBubbleTick) bubbles(l);
    if (c == kLightTick) {
        Vec t = {0.0f, 0.0f, 0.0f};
        fx_mask_center(l->head.target, &t);
        fx_point_light_arm(&l->light, 42, 0, kFxLightBlink, {64, 96, 255, 255}, 3.5f, {t.x, 20.0f, t.z});
    }
    // Odd counts 1 to 11 add six layers and odd counts 91 to 101 take the same six away. The two
    // ranges must stay the same length for the count to come back to 0.
    if (c & 1) {
        if (c <= 11) ++l->zooms[0].layer_count;
        else if (c >= 91 && c <= 101) --l->zooms[0].layer_count;
    }
    // Must stay ahead of bubbles_tick(): each bubble is seen at life 8 on one tick only, so it
    // pops once. Bubble 0 pops on count 106 and the last on 137.
    for (const FxBubble& b : l->bubbles)
        if (b.life == kPopLife) pop(l, b.pos);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(l->puffs, kPuffs);
    bubbles_tick(l->bubbles);
    fx_screen_zooms_tick(l->zooms, kZooms);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(l->rays, kRays);
    fx_tilt_rings_tick(l->rings, kRings);
    // Hits are reported on 34 ticks, both ends included.
    return c >= kHitFrom && c <= kHitUntil ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b143_work_size = kWorkSize;

void b143_prolog() {}

void b143_epilog() { fx_timeline_light_epilog(); }

int32_t b143_main(void* work, int32_t command) {
    return fx_timeline_main<Layout>(work, command, [](Layout* l) { fx_timeline_start(l, kDesc); }, tick);
}
