/*
 * Ages a caller-owned array of ring records by one tick and draws the live ones. The tick copies
 * the camera's view matrix once, then for each ring either counts down its delay or lowers its
 * life, applies the growth and turn, and hands it to draw. There one prim is prepared with blend,
 * colours and texture, and reused for the quads of the band, with only texture coordinates and
 * positions changing. A record is free again as soon as its life reaches 0.
 */
#include "port/core/src/game/fxkit/fx_tex_rings.h"

#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeBelow = 8, kShortFadeBelow = 4;
constexpr float kQuarterDegrees = 90.0f;

// The shift comes before the product, so it fits a byte: alpha 255 at life 7 gives 31 * 7 = 217,
// and at life 0 gives 0. The no-fade flag wins over the short one.
uint8_t faded(uint8_t alpha, const FxTexRing& r) {
    if (r.flags & kFxTexRingNoFade) return alpha;
    if (r.flags & kFxTexRingShortFade)
        return r.life < kShortFadeBelow ? static_cast<uint8_t>((alpha >> 2) * r.life) : alpha;
    return r.life < kFadeBelow ? static_cast<uint8_t>((alpha >> 3) * r.life) : alpha;
}

struct Spoke {
    float c, s;  // of the angle
    float t;     // texture coordinate
};

void draw(const FxTimelineView& view, const FxTexRing& r) {
    Mtx mv;
    fx_tl_euler(view, r.rot, r.pos, mv);
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, r.blend_mode,
                     (r.flags & kFxTexRingCompareAlways) != 0);
    FxRgba a = r.color_a, b = r.color_b;
    a.a = faded(a.a, r);
    b.a = faded(b.a, r);
    q.v[0].colour = q.v[3].colour = b;
    q.v[1].colour = q.v[2].colour = a;
    fx_tl_prim_texture(&q, fx_host().texture_lookup(r.tex_index), kFxWrapClamp, kFxWrapMirror);
    // Must precede the step division below, which would otherwise divide by zero.
    if (r.segments == 0) return;
    const int32_t n = (r.flags & kFxTexRingHalf) ? 2 * r.segments : 4 * r.segments;
    const float step = kQuarterDegrees / static_cast<float>(r.segments);
    const float t_step = r.tex_repeat / static_cast<float>(n);
    const float tilt = fx_radians(r.tilt);
    const float ct = fx_dcos(tilt), st = fx_dsin(tilt);
    auto spoke = [&](int32_t k) {
        const float angle = fx_radians(r.start_angle + static_cast<float>(k) * step);
        // The coordinate runs from 1 to 1 + tex_repeat over the n quads, not from 0.
        return Spoke{fx_dcos(angle), fx_dsin(angle), 1.0f + static_cast<float>(k) * t_step};
    };
    // With tilt 0 the ring lies in the x-y plane; the tilt moves its x extent towards z and leaves
    // y alone.
    auto at = [&](float radius, const Spoke& s) { return Vec{radius * s.c * ct, radius * s.s, radius * s.c * st}; };
    Spoke from = spoke(0);
    for (int32_t k = 0; k < n; ++k) {
        const Spoke to = spoke(k + 1);
        const Vec corners[4] = {at(r.radius_b, from), at(r.radius_a, from), at(r.radius_a, to), at(r.radius_b, to)};
        const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, ts[4] = {from.t, from.t, to.t, to.t};
        for (int i = 0; i < 4; ++i) q.v[i].u = us[i], q.v[i].v = ts[i];
        fx_tl_prim_draw(&q, corners, mv);
        from = to;
    }
}

}  // namespace

void fx_tex_rings_tick(FxTexRing* rings, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxTexRing& r = rings[i];
        if (r.life == 0) continue;
        if (r.delay > 0) {
            --r.delay;
            continue;
        }
        // Lowered before drawing, so a ring armed with life 1 is drawn once, at life 0.
        --r.life;
        r.radius_a += r.grow_a;
        r.radius_b += r.grow_b;
        r.start_angle += r.angle_step;
        draw(view, r);
    }
}
