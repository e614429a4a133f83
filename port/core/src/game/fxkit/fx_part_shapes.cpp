/*
 * Projects world points through the header's view matrix, builds quads round the results in camera
 * space and queues them with the host. One quad record is prepared per call and overwritten for
 * each piece, so the texture and blend set before a loop hold for the whole shape. Strips and fans
 * get their width from fx_beam_quad, while discs add a ready outline to the transformed centre.
 * Nothing is kept between calls.
 */
#include "port/core/src/game/fxkit/fx_part_shapes.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr int32_t kBlendAdd = 1;
constexpr float kStripRepeat = 0.25f;  // one texture length over four pieces
constexpr int32_t kDiscBodyQuads = 8;
constexpr int32_t kDiscRimQuads = 16;

// The outline is added after the view transform, so x and y are camera axes and the disc stays
// flat at the centre's z.
Vec offset(const Vec& c, const FxRingOutline& o, int32_t ring, int32_t i) {
    return {c.x + o.x[ring][i], c.y + o.y[ring][i], c.z};
}

void put(FxQuadColours* q, int32_t k, const Vec& p, const FxRgba& colour) {
    q->v[k].colour = colour;
    q->v[k].x = p.x, q->v[k].y = p.y, q->v[k].z = p.z;
}

}  // namespace

void fx_strip_set_draw(const EffectWorkHeader* h, const FxStripSet& s) {
    GfxQuadTex q;
    // A texture gone since the start leaves the strips queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(s.texture), kBlendAdd);
    // A row holds one point more than it has pieces: with 4 segments, strip 2 starts at point 10.
    const int32_t points = s.segments + 1;
    for (int32_t k = 0; k < s.count; ++k) {
        const FxRgba colour = {s.rgb[0], s.rgb[1], s.rgb[2], s.alphas[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        const Vec* row = s.points + static_cast<int64_t>(k) * points;
        for (int32_t j = 0; j < s.segments; ++j) {
            Vec a, b, quad[4];
            float depth[2] = {0.0f, 0.0f};
            point_view_transform(&row[j], h->view, &a, &depth[0]);
            point_view_transform(&row[j + 1], h->view, &b, &depth[1]);
            fx_beam_quad(quad, a, b, depth, s.width, s.width);
            // The row runs past 1 on strips longer than four pieces (j = 5 spans 1.25 to 1.5), so
            // the texture has to wrap.
            const float top = static_cast<float>(j) * kStripRepeat;
            const float bottom = static_cast<float>(j + 1) * kStripRepeat;
            const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {top, top, bottom, bottom};
            for (int32_t c = 0; c < 4; ++c) {
                q.corners[c] = {u[c], v[c], quad[c].x, quad[c].y, quad[c].z};
            }
            fx_host().prim_add(&q, s.by_depth ? fx_bucket(depth[0]) : 0);
        }
    }
}

void fx_disc_draw(const EffectWorkHeader* h, const FxDiscLook& look, const Vec& centre, const FxRingOutline& o,
                  float depth_bias) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, look.blend);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&centre, h->view, &c, &depth);
    const float bias = look.whole_bias ? static_cast<float>(fx_trunc(depth_bias)) : depth_bias;
    // The bucket comes from the centre's depth and serves body and rim alike, so the two are not
    // sorted apart.
    const int32_t bucket = fx_bucket(depth, bias);
    for (int32_t j = 0; j < kDiscBodyQuads; ++j) {
        put(&q, 0, c, look.centre);
        // A body quad is the centre and three neighbouring outline points, two segments wide: j =
        // 7 takes points 14, 15 and 16. Ring 0 therefore needs 17 points, the last closing the
        // circle.
        for (int32_t k = 1; k < 4; ++k) put(&q, k, offset(c, o, 0, 2 * j + k - 1), look.rim);
        fx_host().prim_add(&q, bucket);
    }
    const FxRgba outer = look.rim_keeps_rgb ? FxRgba{look.rim.r, look.rim.g, look.rim.b, 0} : FxRgba{0, 0, 0, 0};
    for (int32_t k = 0; k < kDiscRimQuads; ++k) {
        put(&q, 0, offset(c, o, 0, k), look.rim);
        put(&q, 1, offset(c, o, 0, k + 1), look.rim);
        put(&q, 2, offset(c, o, 1, k + 1), outer);
        put(&q, 3, offset(c, o, 1, k), outer);
        fx_host().prim_add(&q, bucket);
    }
}

// The beams share one centre, which is transformed once; its depth is put back into depth[0] for
// each beam before the ends are projected.
void fx_spoke_fan_draw(const EffectWorkHeader* h, const FxSpokeFan& f) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the spokes queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(f.texture), kBlendAdd);
    Vec o;
    float centre_depth = 0.0f;
    point_view_transform(&f.centre, h->view, &o, &centre_depth);
    const FxRgba near = {f.centre_rgb[0], f.centre_rgb[1], f.centre_rgb[2], f.alpha};
    const FxRgba far = {f.end_rgb[0], f.end_rgb[1], f.end_rgb[2], 0};
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {f.v_top, f.v_top, f.v_bottom, f.v_bottom};
    for (int32_t s = 0; s < f.count; ++s) {
        Vec e, quad[4];
        float depth[2] = {centre_depth, 0.0f};
        point_view_transform(&f.ends[s], h->view, &e, &depth[1]);
        fx_beam_quad(quad, o, e, depth, f.width_centre, f.width_end);
        for (int32_t c = 0; c < 4; ++c) {
            // Corners 0 and 1 belong to the centre and 2 and 3 to the end, the order in which the
            // two points go to fx_beam_quad.
            q.v[c] = {c < 2 ? near : far, u[c], v[c], quad[c].x, quad[c].y, quad[c].z};
        }
        fx_host().prim_add(&q, fx_bucket(depth[0]));
    }
}
