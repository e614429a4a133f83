/*
 * Draws glowing discs as slices around a circle that faces the camera. A tick skips free records,
 * counts down delays, then ages, moves and grows a disc before drawing it. Drawing prepares one
 * fan triangle and one halo quad with their colours, then reuses them for each step around the
 * circle with new points. The alphas come from life and age, and flags change the fades, the
 * flicker and the buckets.
 */
#include "port/core/src/game/fxkit/fx_flash_discs.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMaxSegments = 9;
constexpr uint8_t kFadeOutLife = 7;
constexpr int32_t kFadeInAge = 7;
constexpr int32_t kSlowFadeInAge = 32;
constexpr uint32_t kFlickerBits = 0xFF0;
constexpr uint32_t kFlickerAbove = 0xD00;
constexpr int32_t kFixedBucket = 1;
constexpr int32_t kCentreBehind = 10;
constexpr float kQuarterDegrees = 90.0f;

// A shift of 3 cuts a fade into 8 steps, 5 into 32. The shift comes first and drops low bits: (100
// >> 3) * 7 is 84.
uint8_t times(uint8_t a, int shift, int32_t n) { return static_cast<uint8_t>((a >> shift) * n); }

uint8_t centre_alpha(const FxFlashDisc& d) {
    uint8_t a = d.center_color.a;
    const int32_t age = d.full_life - d.life;
    if (!(d.flags & kFxFlashNoFade)) {
        // The fade-out is tested first, so a short-lived disc with the slow fade-in still dims to
        // 0 at its end. From alpha 128 the slow fade adds 4 a tick: 124 at age 31, 128 at age 32.
        if (d.life <= kFadeOutLife) {
            a = times(a, 3, d.life);
        } else if ((d.flags & kFxFlashSlowFadeIn) && age < kSlowFadeInAge) {
            a = times(a, 5, age);
        } else if (age <= kFadeInAge) {
            a = times(a, 3, age);
        }
    }
    // Blink lies outside the fade test and so works with kFxFlashNoFade too.
    if ((d.flags & kFxFlashBlink) && (d.life & 1)) a = static_cast<uint8_t>(a >> 1);
    return a;
}

uint8_t halo_alpha(const FxFlashDisc& d) {
    const uint8_t a = d.halo_color.a;
    const int32_t age = d.full_life - d.life;
    if (d.flags & kFxFlashNoFade) return a;
    if (d.life <= kFadeOutLife) return times(a, 3, d.life);
    if (age <= kFadeInAge) return times(a, 3, age);
    return a;
}

struct Rim {
    Vec outer, middle, inner;
};

Rim rim_at(const FxFlashDisc& d, int32_t j, float step) {
    const float angle = static_cast<float>(j) * step * 3.1415927f / 180.0f;
    const float c = fx_dcos(angle), s = fx_dsin(angle);
    // With radius 20 and halo width 6 the three circles lie at 20, 17 and 14. Growth is added to
    // the radius alone, so the halo keeps its width while the centre widens.
    const float mid = d.radius - d.halo_width / 2.0f, in = d.radius - d.halo_width;
    return {{d.radius * c, d.radius * s, 0.0f}, {mid * c, mid * s, 0.0f}, {in * c, in * s, 0.0f}};
}

void submit(void* prim, const Vec* points, const Mtx m, const FxFlashDisc& d, int32_t behind) {
    float depth = 0.0f;
    if (!fx_tl_prim_place(prim, points, m, &depth)) return;
    const int32_t bucket = (d.flags & kFxFlashFixedBucket) ? kFixedBucket : fx_bucket(depth);
    fx_tl_prim_queue(prim, bucket - behind);
}

void draw(const FxTimelineView& view, const FxFlashDisc& d) {
    const Vec centre = {d.pos.x + d.offset.x, d.pos.y + d.offset.y, d.pos.z + d.offset.z};
    Mtx m;
    fx_tl_billboard(view, centre, m);

    FxTriColours fan;
    fx_tl_prim_begin(&fan, sizeof fan, kFxTriColoursTag, kFxTriColoursProgram, kFxBlendAdd, true);
    // The rim's alpha is 0 either way; the tint changes the hue the centre blends towards on its
    // way out.
    const FxRgba rim = (d.flags & kFxFlashRimTint) ? FxRgba{d.halo_color.r, d.halo_color.g, d.halo_color.b, 0}
                                                    : FxRgba{0, 0, 0, 0};
    fan.v[0].colour = d.center_color;
    fan.v[0].colour.a = centre_alpha(d);
    fan.v[1].colour = fan.v[2].colour = rim;

    FxQuadColours halo;
    fx_tl_prim_begin(&halo, sizeof halo, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd, true);
    halo.v[0].colour = halo.v[1].colour = FxRgba{0, 0, 0, 0};
    halo.v[2].colour = d.halo_color;
    halo.v[2].colour.a = halo_alpha(d);
    halo.v[3].colour = halo.v[2].colour;

    if (d.flags & kFxFlashFlicker) {
        // Of the 256 values the mask can leave, the 47 from 0xD10 to 0xFF0 pass the test. The
        // number is drawn before the segment check, so a disc without segments takes one as well.
        if ((SBL_Rand() & kFlickerBits) > kFlickerAbove) {
            fan.v[0].colour.a = static_cast<uint8_t>(fan.v[0].colour.a >> 1);
            halo.v[2].colour.a = static_cast<uint8_t>(halo.v[2].colour.a >> 1);
            halo.v[3].colour.a = static_cast<uint8_t>(halo.v[3].colour.a >> 1);
        }
    }
    if (d.segments <= 0) return;
    const int32_t n = d.segments < kMaxSegments ? d.segments : kMaxSegments;
    // Nine segments give 36 steps of 10 degrees and 108 primitives; one segment leaves a square.
    const float step = kQuarterDegrees / static_cast<float>(n);
    const int32_t behind = (d.flags & kFxFlashCentreBehind) ? kCentreBehind : 0;
    Rim before = rim_at(d, 0, step);
    for (int32_t j = 1; j <= 4 * n; ++j) {
        const Rim now = rim_at(d, j, step);
        const Vec outer[4] = {before.outer, now.outer, now.middle, before.middle};
        submit(&halo, outer, m, d, 0);
        // Both halo quads end on the middle circle, where v[2] and v[3] carry the halo colour;
        // another order would move the peak away from the band's middle.
        const Vec inner[4] = {before.inner, now.inner, now.middle, before.middle};
        submit(&halo, inner, m, d, 0);
        const Vec fan_points[3] = {{0.0f, 0.0f, 0.0f}, before.inner, now.inner};
        submit(&fan, fan_points, m, d, behind);
        before = now;
    }
}

}  // namespace

void fx_flash_discs_tick(FxFlashDisc* discs, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxFlashDisc& d = discs[i];
        if (d.life == 0) continue;
        if (d.delay > 0) {
            --d.delay;
            continue;
        }
        --d.life;
        d.pos.x += d.vel.x;
        d.pos.y += d.vel.y;
        d.pos.z += d.vel.z;
        d.radius += d.growth;
        draw(view, d);
    }
}
