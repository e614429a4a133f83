#include "port/core/src/game/fxkit/fx_screen_zoom.h"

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

int32_t bucket_of(const FxScreenZoom& z, float depth) {
    if (z.flags & kFxZoomBucketTwo) return 2;
    if (z.flags & kFxZoomBucketZero) return 0;
    return fx_bucket(depth) + ((z.flags & kFxZoomNearer) ? kBucketShift : -kBucketShift);
}

struct Corner {
    float x, y, s, t;
};

void quad(FxQuadTexColours* q, const Corner (&c)[4], int32_t bucket) {
    for (int i = 0; i < 4; ++i) q->v[i].x = c[i].x, q->v[i].y = c[i].y, q->v[i].u = c[i].s, q->v[i].v = c[i].t;
    fx_tl_prim_queue(q, bucket);
}

void draw(const Mtx view, FxScreenZoom& z) {
    const FxHost& host = fx_host();
    MonsterMask mask = z.mask;
    int32_t side = 0, slot = 0;
    if (!host.mask_pop(&mask, &side, &slot)) return;
    host.model_render(host.unit_model(side, slot));
    host.screen_copy_and_clear();

    Vec p = {0.0f, 0.0f, 0.0f}, c;
    fx_mask_position(z.mask, &p);
    float depth = 0.0f;
    point_view_transform(&p, view, &c, &depth);
    const float lx = fx_div(kFocal * c.x, depth), ly = fx_div(-kFocal * c.y, depth);
    const float mx = (lx + kHalfW) / (2.0f * kHalfW), my = (ly + kHalfH) / (2.0f * kHalfH);
    const int32_t bucket = bucket_of(z, depth);

    FxQuadTexColours q = {};
    q.head.tag = kFxQuadTexColoursTag | kCompareAlwaysTag;
    q.head.program = kFxQuadTexColoursProgram;
    prim_set_matrix(&q, kScreenSlot);
    prim_set_blend(&q, z.blend_mode);
    prim_set_copy_tex_mode(&q, kFxScreenCopyTarget, 0, kFxWrapClamp, kFxWrapClamp, 1, 1);
    for (int i = 0; i < 4; ++i) q.v[i].colour = z.colour, q.v[i].z = kFocal;
    for (int32_t i = 0; i < z.layer_count; ++i) {
        const float e = static_cast<float>(i) * z.inset, w = 1.0f - e;
        quad(&q, {{-kHalfW, -kHalfH, e, e}, {lx, -kHalfH, mx, e}, {lx, ly, mx, my}, {-kHalfW, ly, e, my}}, bucket);
        quad(&q, {{lx, -kHalfH, mx, e}, {kHalfW, -kHalfH, w, e}, {kHalfW, ly, w, my}, {lx, ly, mx, my}}, bucket);
        quad(&q, {{-kHalfW, ly, e, my}, {lx, ly, mx, my}, {lx, kHalfH, mx, w}, {-kHalfW, kHalfH, e, w}}, bucket);
        quad(&q, {{lx, ly, mx, my}, {kHalfW, ly, w, my}, {kHalfW, kHalfH, w, w}, {lx, kHalfH, mx, w}}, bucket);
    }
}

}  // namespace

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
