/*
 * Ages, grows and turns textured ring bands and draws each as a strip of quads. The tick changes a
 * record first and then draws it, so the fade and the radii shown are those after the step.
 */
#include "port/core/src/game/fxkit/fx_ring_bands.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr float kQuarterDegrees = 90.0f;
constexpr uint8_t kFadeLife = 7, kShortFadeBelow = 4;

// Scales alpha by the life left. With alpha 128, life 7 gives 16 x 7 = 112, and the short fade at
// life 3 gives 32 x 3 = 96. The shift comes first, so the product fits a byte.
FxRgba faded(FxRgba c, const FxRingBand& b) {
    if (b.flags & kFxBandNoFade) return c;
    if (b.flags & kFxBandShortFade) {
        if (b.life < kShortFadeBelow) c.a = static_cast<uint8_t>((c.a >> 2) * b.life);
    } else if (b.life <= kFadeLife) {
        c.a = static_cast<uint8_t>((c.a >> 3) * b.life);
    }
    return c;
}

void draw(const FxTimelineView& view, const FxRingBand& b) {
    Mtx m;
    fx_tl_euler(view, b.rotation, b.position, m);
    const uint32_t texture = fx_host().texture_lookup(b.texture_index);
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, b.blend,
                     (b.flags & kFxBandCompareAlways) != 0);
    fx_tl_prim_texture(&q, texture, kFxWrapClamp, kFxWrapMirror);
    q.v[0].colour = q.v[3].colour = faded(b.colour_inner, b);
    q.v[1].colour = q.v[2].colour = faded(b.colour_outer, b);
    // Has to stand before the divisions by the segment count below.
    if (b.quarter_segments == 0) return;
    // Four segments a quarter make 16 steps of 22.5 degrees for a ring, or 8 for a half.
    const int32_t n = (b.flags & kFxBandHalf) ? 2 * b.quarter_segments : 4 * b.quarter_segments;
    const float step = kQuarterDegrees / static_cast<float>(b.quarter_segments);
    const float s = b.v_span / static_cast<float>(n);
    const float tilt = fx_radians(b.tilt);
    const float ct = fx_dcos(tilt), st = fx_dsin(tilt);
    // Finds the point on a circle in the xy plane, then shares its x between x and z by the tilt.
    auto at = [&](float r, float degrees) {
        const float a = fx_radians(degrees);
        const float c = fx_dcos(a);
        return Vec{r * c * ct, r * fx_dsin(a), r * c * st};
    };
    for (int32_t j = 0; j < n; ++j) {
        const float a0 = b.first_angle + static_cast<float>(j) * step;
        const float a1 = b.first_angle + static_cast<float>(j + 1) * step;
        // The texture's v starts at 1 and ends at 1 + v_span.
        const float v0 = 1.0f + static_cast<float>(j) * s, v1 = 1.0f + static_cast<float>(j + 1) * s;
        // Corners 0 and 3 are inner, 1 and 2 outer, matching the colours set above.
        const Vec p[4] = {at(b.radius_inner, a0), at(b.radius_outer, a0), at(b.radius_outer, a1),
                          at(b.radius_inner, a1)};
        const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) q.v[k].u = us[k], q.v[k].v = vs[k];
        fx_tl_prim_draw(&q, p, m);
    }
}

}  // namespace

void fx_ring_band_tick(FxRingBand* bands, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxRingBand& b = bands[i];
        // Skipping free records also keeps the byte from wrapping below zero. A delay of 2 passes
        // two ticks undrawn and unaged.
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        --b.life;
        b.radius_outer += b.growth_outer;
        b.radius_inner += b.growth_inner;
        b.first_angle += b.angle_step;
        draw(view, b);
    }
}
