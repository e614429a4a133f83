/*
 * Lays a copied picture of the screen back as four quads that meet at a projected point; sampling
 * their outer corners inside the picture's borders magnifies it about that point. The three ticks
 * share one pattern: skip a record with no life, spend its delay, then spend a life and draw. The
 * blurs render a model, copy and clear the screen, then stack layers of growing inset, while the
 * point zoom draws one layer from copy target 0.
 */
#include "port/core/src/game/fxkit/fx_screen_zoom.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr float kFocal = 633.0f;
constexpr float kHalfW = 320.0f, kHalfH = 240.0f;
constexpr uint32_t kScreenSlot = 2;  // identity with y and z negated
constexpr uint32_t kCompareAlwaysTag = 0x40000000u;
constexpr int32_t kBucketShift = 10;

// The flags rank in this order: bucket two wins over bucket zero, and either wins over the shift.
// Only without both does the depth count, with ten buckets added for kFxZoomNearer and ten taken
// off otherwise.
int32_t bucket_of(const FxScreenZoom& z, float depth) {
    if (z.flags & kFxZoomBucketTwo) return 2;
    if (z.flags & kFxZoomBucketZero) return 0;
    return fx_bucket(depth) + ((z.flags & kFxZoomNearer) ? kBucketShift : -kBucketShift);
}

struct Corner {
    float x, y, s, t;
};

// `meeting` is the index of the corner on the shared point; it differs for each of the four quads
// because their corners run in the same order, starting at the one of least x and y.
void quad(FxQuadTexColours* q, const Corner (&c)[4], int meeting, FxRgba centre, FxRgba edge, int32_t bucket) {
    for (int i = 0; i < 4; ++i) {
        q->v[i].x = c[i].x, q->v[i].y = c[i].y, q->v[i].u = c[i].s, q->v[i].v = c[i].t;
        q->v[i].colour = i == meeting ? centre : edge;
    }
    fx_tl_prim_queue(q, bucket);
}

// The four quads that split the screen at the screen point (lx, ly), whose
// texture point is (mx, my), their outer corners sampled `e` inside the
// picture's borders; the corner at the point takes `centre`, the others `edge`.
void split_quads(FxQuadTexColours* q, float lx, float ly, float mx, float my, float e, FxRgba centre, FxRgba edge,
                 int32_t bucket) {
    // With the point at the centre and `e` at 0.1, the borders sample 0.1 and 0.9, so four fifths
    // of the picture fill the screen, 1.25 times enlarged.
    const float w = 1.0f - e;
    quad(q, {{-kHalfW, -kHalfH, e, e}, {lx, -kHalfH, mx, e}, {lx, ly, mx, my}, {-kHalfW, ly, e, my}}, 2, centre, edge,
         bucket);
    quad(q, {{lx, -kHalfH, mx, e}, {kHalfW, -kHalfH, w, e}, {kHalfW, ly, w, my}, {lx, ly, mx, my}}, 3, centre, edge,
         bucket);
    quad(q, {{-kHalfW, ly, e, my}, {lx, ly, mx, my}, {lx, kHalfH, mx, w}, {-kHalfW, kHalfH, e, w}}, 1, centre, edge,
         bucket);
    quad(q, {{lx, ly, mx, my}, {kHalfW, ly, w, my}, {kHalfW, kHalfH, w, w}, {lx, kHalfH, mx, w}}, 0, centre, edge,
         bucket);
}

// A textured colour quad in screen-style positions on the screen plane.
void screen_quad_begin(FxQuadTexColours* q, int32_t blend, int32_t copy_target) {
    *q = {};
    q->head.tag = kFxQuadTexColoursTag | kCompareAlwaysTag;
    q->head.program = kFxQuadTexColoursProgram;
    prim_set_matrix(q, kScreenSlot);
    prim_set_blend(q, blend);
    prim_set_copy_tex_mode(q, copy_target, 0, kFxWrapClamp, kFxWrapClamp, 1, 1);
    for (auto& v : q->v) v.z = kFocal;
}

void draw(const Mtx view, FxScreenZoom& z) {
    const FxHost& host = fx_host();
    // The pop works on a copy, since z.mask must stay whole for fx_mask_position below and for the
    // next tick.
    MonsterMask mask = z.mask;
    int32_t side = 0, slot = 0;
    if (!host.mask_pop(&mask, &side, &slot)) return;
    host.model_render(host.unit_model(side, slot));
    host.screen_copy_and_clear();

    Vec p = {0.0f, 0.0f, 0.0f}, c;
    fx_mask_position(z.mask, &p);
    float depth = 0.0f;
    point_view_transform(&p, view, &c, &depth);
    // The screen plane has y downward, hence the sign change; a point at x 160 on the plane gets
    // mx = (160 + 320) / 640 = 0.75.
    const float lx = fx_div(kFocal * c.x, depth), ly = fx_div(-kFocal * c.y, depth);
    const float mx = (lx + kHalfW) / (2.0f * kHalfW), my = (ly + kHalfH) / (2.0f * kHalfH);
    const int32_t bucket = bucket_of(z, depth);

    FxQuadTexColours q;
    screen_quad_begin(&q, z.blend_mode, kFxScreenCopyTarget);
    // Layer 0 has no inset and lays the picture back at its own size; with an inset of 0.02, layer
    // 2 samples from 0.04 to 0.96.
    for (int32_t i = 0; i < z.layer_count; ++i)
        split_quads(&q, lx, ly, mx, my, static_cast<float>(i) * z.inset, z.colour, z.colour, bucket);
}

constexpr int32_t kMainCopyTarget = 0;
constexpr int32_t kZoomPointBucket = 1;
constexpr uint8_t kZoomPointFadeLife = 15;

void draw_point(const Mtx view, const FxScreenZoomPoint& z) {
    Vec c;
    float depth = 0.0f;
    point_view_transform(&z.centre, view, &c, &depth);
    // A point in the camera's plane has no screen image.
    if (depth == 0.0f || !std::isfinite(depth)) return;
    const float s = kFocal / depth;
    const float lx = s * c.x, ly = -(s * c.y);
    // A tiny depth passes the test above yet can overflow the quotient, so the projected point is
    // tested again.
    if (!std::isfinite(lx) || !std::isfinite(ly)) return;
    const float mx = (lx + kHalfW) / (2.0f * kHalfW), my = (ly + kHalfH) / (2.0f * kHalfH);

    FxRgba centre = z.centre_colour, edge = z.edge_colour;
    if ((z.flags & kFxZoomPointFades) && z.life <= kZoomPointFadeLife) {
        centre.a = static_cast<uint8_t>(z.life * (centre.a >> 4));
        edge.a = static_cast<uint8_t>(z.life * (edge.a >> 4));
    }
    FxQuadTexColours q;
    screen_quad_begin(&q, z.blend, kMainCopyTarget);
    split_quads(&q, lx, ly, mx, my, z.inset, centre, edge, kZoomPointBucket);
}

// The layers of the second record of a point pair, its monster already drawn.
void draw_point_blur(const Mtx view, const FxPointZoomBlur& z) {
    // The caller has just rendered the monster, so this copy must come first, and it is taken even
    // when the tests below leave no layer to draw.
    fx_host().screen_copy_and_clear();
    Vec c;
    float depth = 0.0f;
    point_view_transform(&z.centre, view, &c, &depth);
    FxRgba colour = z.colour;
    if (z.life <= kZoomPointFadeLife) colour.a = static_cast<uint8_t>(z.life * (colour.a >> 4));
    if (z.layer_count == 0 || depth == 0.0f || !std::isfinite(depth)) return;
    const float s = kFocal / depth;
    const float lx = s * c.x, ly = -(s * c.y);
    if (!std::isfinite(lx) || !std::isfinite(ly)) return;
    const float mx = (lx + kHalfW) / (2.0f * kHalfW), my = (ly + kHalfH) / (2.0f * kHalfH);
    const int32_t bucket = (z.flags & kFxPointBlurBucketZero) ? 0 : fx_bucket(depth) - kBucketShift;
    FxQuadTexColours q;
    screen_quad_begin(&q, z.blend_mode, kFxScreenCopyTarget);
    for (int32_t i = 0; i < z.layer_count; ++i)
        split_quads(&q, lx, ly, mx, my, static_cast<float>(i) * z.inset, colour, colour, bucket);
}

}  // namespace

// Both records run on their own life and delay, in order, because the second's copy has to take in
// the model the first has rendered. A record whose mask yields no monster spends its life without
// drawing.
void fx_point_zoom_blur_pair_tick(FxPointZoomBlur pair[2]) {
    const FxHost& host = fx_host();
    Mtx view;
    host.camera_view_mtx(view);
    for (int32_t i = 0; i < 2; ++i) {
        FxPointZoomBlur& z = pair[i];
        if (z.life == 0) continue;
        if (z.delay > 0) {
            --z.delay;
            continue;
        }
        --z.life;
        MonsterMask mask = z.mask;
        int32_t side = 0, slot = 0;
        if (!host.mask_pop(&mask, &side, &slot)) continue;
        host.model_render(host.unit_model(side, slot));
        if (i == 1) draw_point_blur(view, z);
    }
}

// The view is read once for the whole run. A zoom with delay 2 and life 3 waits two ticks, then is
// drawn on three, with life 2, 1 and 0.
void fx_screen_zooms_tick(FxScreenZoom* zooms, int32_t count) {
    Mtx view;
    fx_host().camera_view_mtx(view);
    for (int32_t i = 0; i < count; ++i) {
        FxScreenZoom& z = zooms[i];
        if (z.life == 0) continue;
        if (z.delay > 0) {
            --z.delay;
            continue;
        }
        --z.life;
        draw(view, z);
    }
}

void fx_screen_zoom_point_tick(FxScreenZoomPoint* zoom) {
    Mtx view;
    fx_host().camera_view_mtx(view);
    FxScreenZoomPoint& z = *zoom;
    if (z.life == 0) return;
    if (z.delay > 0) {
        --z.delay;
        return;
    }
    --z.life;
    draw_point(view, z);
}
