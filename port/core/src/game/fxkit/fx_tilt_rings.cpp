/*
 * Ages an array of tilt rings and draws those that fx_opening_ring_age answers true for. The view
 * matrix is taken once per call, and the shared opening ring helpers supply the faded alpha and
 * the corners, which this code places and queues.
 */
#include "port/core/src/game/fxkit/fx_tilt_rings.h"

#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

void draw(const FxTimelineView& view, const FxTiltRing& r) {
    Mtx mv;
    fx_tl_euler(view, r.rotation, r.position, mv);
    FxQuadColours quad;
    fx_tl_prim_begin(&quad, sizeof quad, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd,
                     (r.flags & kFxTiltCompareAlways) != 0);
    FxRgba a = r.colour_a, b = r.colour_b;
    a.a = fx_opening_ring_alpha(a.a, r);
    b.a = fx_opening_ring_alpha(b.a, r);
    // Corners 0 and 1 carry colour_a, corners 2 and 3 colour_b.
    quad.v[0].colour = quad.v[1].colour = a;
    quad.v[2].colour = quad.v[3].colour = b;
    fx_opening_ring_quads(r, [&](int32_t, const Vec corners[4]) { fx_tl_prim_draw(&quad, corners, mv); });
}

}  // namespace

void fx_tilt_rings_tick(FxTiltRing* rings, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i)
        if (fx_opening_ring_age(rings[i], rings[i].rotation)) draw(view, rings[i]);
}
