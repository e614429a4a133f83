#include "port/core/src/game/fxkit/fx_tilt_rings.h"

#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeBelow = 8;
constexpr int32_t kMaxSegments = 9;
constexpr float kQuarterDegrees = 90.0f;

uint8_t faded(uint8_t alpha, const FxTiltRing& r) {
    if ((r.flags & kFxTiltNoFade) || r.life >= kFadeBelow) return alpha;
    return static_cast<uint8_t>(r.life * (alpha >> 3));
}

void draw(const FxTimelineView& view, const FxTiltRing& r) {
    const int32_t q = r.segments < kMaxSegments ? r.segments : kMaxSegments;
    Mtx mv;
    fx_tl_euler(view, r.rotation, r.position, mv);
    FxQuadColours quad;
    fx_tl_prim_begin(&quad, sizeof quad, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd,
                     (r.flags & kFxTiltCompareAlways) != 0);
    FxRgba a = r.colour_a, b = r.colour_b;
    a.a = faded(a.a, r);
    b.a = faded(b.a, r);
    quad.v[0].colour = quad.v[1].colour = a;
    quad.v[2].colour = quad.v[3].colour = b;
    if (r.segments <= 0) return;
    const float step = kQuarterDegrees / static_cast<float>(q);
    float cp = 1.0f, sp = 0.0f;
    for (int32_t j = 1; j <= 4 * q; ++j) {
        const float angle = fx_radians(static_cast<float>(j) * step);
        const float ca = fx_dcos(angle), sa = fx_dsin(angle);
        const Vec corners[4] = {{r.radius_a * cp, 0.0f, r.radius_a * sp},
                                {r.radius_a * ca, 0.0f, r.radius_a * sa},
                                {r.radius_b * ca, 0.0f, r.radius_b * sa},
                                {r.radius_b * cp, 0.0f, r.radius_b * sp}};
        fx_tl_prim_draw(&quad, corners, mv);
        cp = ca, sp = sa;
    }
}

}  // namespace

void fx_tilt_rings_tick(FxTiltRing* rings, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxTiltRing& r = rings[i];
        if (r.life == 0) continue;
        if (r.delay > 0) {
            --r.delay;
            continue;
        }
        --r.life;
        r.radius_a += r.growth_a;
        r.radius_b += r.growth_b;
        r.position = {r.position.x + r.velocity.x, r.position.y + r.velocity.y, r.position.z + r.velocity.z};
        r.rotation = {r.rotation.x + r.spin.x, r.rotation.y + r.spin.y, r.rotation.z + r.spin.z};
        draw(view, r);
    }
}
