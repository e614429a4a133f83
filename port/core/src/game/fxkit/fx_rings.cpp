/*
 * Ages, moves and draws pools of glowing rings. A tick builds the view once, then takes the live
 * rings in turn: a pending delay is counted down first, after that the ring advances, its faded
 * colours are worked out from its life, and its geometry is queued as additive quads and triangles
 * around a billboard matrix. Life 0 marks a free slot, so arming a ring is what brings it into the
 * tick.
 */
#include "port/core/src/game/fxkit/fx_rings.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMaxSegments = 9;
constexpr float kQuarterDegrees = 90.0f;
constexpr uint8_t kFadeLife = 7;
constexpr uint8_t kSlowFadeIn = 32;
constexpr uint8_t kFlickerFrom = 0xD1;
constexpr int32_t kOnTopBucket = 1;
constexpr int32_t kDiscNearer = 10;
constexpr FxRgba kClear = {0, 0, 0, 0};

// Shifts before multiplying, which drops the low bits but keeps the product in a byte: alpha 192,
// shift 3 and n 7 give 24 * 7 = 168.
uint8_t scaled(uint8_t alpha, int shift, int32_t n) { return static_cast<uint8_t>((alpha >> shift) * n); }

struct Colours {
    FxRgba band, centre, rim;
};

// Expects a life already counted down, so the first drawn tick has elapsed 1 and the last has life
// 0, which fades to alpha 0. The fade-out is tested first and wins over the fade-in on short-lived
// rings.
Colours colours_of(const FxRing& r, int32_t elapsed) {
    Colours c = {r.band, r.centre, kClear};
    if (!(r.flags & kFxRingNoFade)) {
        if (r.life <= kFadeLife) {
            c.band.a = scaled(r.band.a, 3, r.life);
            c.centre.a = scaled(r.centre.a, 3, r.life);
        } else {
            if (elapsed <= kFadeLife) c.band.a = scaled(r.band.a, 3, elapsed);
            if ((r.flags & kFxRingSlowDisc) && elapsed < kSlowFadeIn) {
                c.centre.a = scaled(r.centre.a, 5, elapsed);
            } else if (elapsed <= kFadeLife) {
                c.centre.a = scaled(r.centre.a, 3, elapsed);
            }
        }
    }
    if ((r.flags & kFxRingBlink) && (r.life & 1)) c.centre.a >>= 1;
    if (r.flags & kFxRingTintedRim) c.rim = {r.band.r, r.band.g, r.band.b, 0};
    // The flag is tested first, so rings without flicker draw no random number.
    if ((r.flags & kFxRingFlicker) && fx_rnd_byte() >= kFlickerFrom) {
        c.centre.a >>= 1;
        c.band.a >>= 1;
    }
    return c;
}

struct Circle {
    float c, s;
};

// The angle comes from the index rather than a running sum, so rounding does not build up around
// the circle.
Circle at(int32_t j, float step) {
    const float a = fx_radians(static_cast<float>(j) * step);
    return {fx_dcos(a), fx_dsin(a)};
}

int32_t bucket_of(const FxRing& r, float depth) { return (r.flags & kFxRingOnTop) ? kOnTopBucket : fx_bucket(depth); }

void band_quad(const FxRing& r, const Mtx mv, const Vec edge[2], const Vec middle[2], FxRgba colour) {
    FxQuadColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd, true);
    // Corners run around the quad's outline; the clear edge comes first and the coloured middle
    // second, for the outer and inner half alike.
    const Vec p[4] = {edge[0], edge[1], middle[1], middle[0]};
    const FxRgba c[4] = {kClear, kClear, colour, colour};
    for (int i = 0; i < 4; ++i) q.v[i].colour = c[i];
    float depth = 0.0f;
    if (fx_tl_prim_place(&q, p, mv, &depth)) fx_tl_prim_queue(&q, bucket_of(r, depth));
}

void disc_slice(const FxRing& r, const Mtx mv, const Vec inner[2], const Colours& c) {
    FxTriColours t;
    fx_tl_prim_begin(&t, sizeof t, kFxTriColoursTag, kFxTriColoursProgram, kFxBlendAdd, true);
    const Vec p[3] = {{0.0f, 0.0f, 0.0f}, inner[0], inner[1]};
    t.v[0].colour = c.centre;
    t.v[1].colour = c.rim;
    t.v[2].colour = c.rim;
    float depth = 0.0f;
    if (!fx_tl_prim_place(&t, p, mv, &depth)) return;
    const int32_t base = bucket_of(r, depth);
    fx_tl_prim_queue(&t, (r.flags & kFxRingDiscNearer) ? base - kDiscNearer : base);
}

void draw(const FxTimelineView& view, const FxRing& r, const Colours& c) {
    if (r.segments <= 0) return;
    const int32_t n = r.segments < kMaxSegments ? r.segments : kMaxSegments;
    const float step = kQuarterDegrees / static_cast<float>(n);
    const Vec centre = {r.position.x + r.offset.x, r.position.y + r.offset.y, r.position.z + r.offset.z};
    Mtx mv;
    fx_tl_billboard(view, centre, mv);
    const float radii[3] = {r.radius, r.radius - r.width / 2.0f, r.radius - r.width};
    Vec prev[3], cur[3];
    // One step more than there are slices: the first only fills prev, and the last closes the
    // circle. With n 9 the step is 10 degrees and 36 slices are drawn.
    for (int32_t j = 0; j <= 4 * n; ++j) {
        const Circle a = at(j, step);
        for (int k = 0; k < 3; ++k) cur[k] = {radii[k] * a.c, radii[k] * a.s, 0.0f};
        if (j > 0) {
            const Vec outer[2] = {prev[0], cur[0]}, middle[2] = {prev[1], cur[1]}, inner[2] = {prev[2], cur[2]};
            band_quad(r, mv, outer, middle, c.band);
            band_quad(r, mv, inner, middle, c.band);
            disc_slice(r, mv, inner, c);
        }
        for (int k = 0; k < 3; ++k) prev[k] = cur[k];
    }
}

}  // namespace

void fx_ring_pool_tick(FxRing* rings, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxRing& r = rings[i];
        if (r.life == 0) continue;
        // A waiting ring neither ages, moves nor draws, so its delay comes on top of its life.
        if (r.delay > 0) {
            --r.delay;
            continue;
        }
        --r.life;
        r.position.x += r.velocity.x;
        r.position.y += r.velocity.y;
        r.position.z += r.velocity.z;
        r.radius += r.growth;
        const Colours c = colours_of(r, static_cast<int32_t>(r.life0) - r.life);
        draw(view, r, c);
    }
}

// Velocity and offset are left as they were; a caller that needs particular values sets them
// itself.
void fx_ring_arm(FxRing* ring, const FxRingArm& arm, const Vec& position) {
    ring->life = ring->life0 = arm.life;
    ring->delay = arm.delay;
    ring->flags = arm.flags;
    ring->band = arm.band;
    ring->centre = arm.centre;
    ring->segments = 9;
    ring->radius = arm.radius;
    ring->width = arm.width;
    ring->growth = arm.growth;
    ring->position = position;
}
