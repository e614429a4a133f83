/*
 * Counts down each echo's delay, then its life, and on each live tick pictures the mask's first
 * monster and spreads that picture over the screen. The monster's position goes through the view:
 * its screen point is where a layer's four quads meet, its depth picks their bucket. The model
 * must be rendered and copied before quads that sample the copy are added.
 */
#include "port/core/src/game/fxkit/fx_zoom_echo.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint32_t kScreenSlot = 2;  // (x, y, 633): x right of, y below the picture's centre
constexpr float kFocal = 633.0f;
constexpr float kHalfW = 320.0f, kHalfH = 240.0f;
constexpr uint32_t kCompareAlwaysBit = 0x40000000u;
constexpr int32_t kBucketShift = 10;
constexpr int32_t kBucketTwo = 2, kBucketZero = 0;
constexpr uint32_t kWrapClamp = 0, kFilterLinear = 1;

// The later test wins, so with both fixed-bucket flags set the result is 2. With neither, bucket
// 50 becomes 60 or 40.
int32_t bucket_of(uint8_t flags, float depth) {
    int32_t b = fx_bucket(depth) + ((flags & kFxEchoNearer) ? kBucketShift : -kBucketShift);
    if (flags & kFxEchoBucketZero) b = kBucketZero;
    if (flags & kFxEchoBucketTwo) b = kBucketTwo;
    return b;
}

struct Corner {
    float x, y, u, v;
};

void put_quad(FxQuadTexColours* q, const Corner (&c)[4], int32_t bucket) {
    for (int i = 0; i < 4; ++i) {
        q->v[i].x = c[i].x, q->v[i].y = c[i].y, q->v[i].z = kFocal;
        q->v[i].u = c[i].u, q->v[i].v = c[i].v;
    }
    fx_host().prim_add(q, bucket);
}

// The layers about the screen point (sx, sy), its picture coordinates (u, w).
void draw_layers(const FxZoomEcho& e, float sx, float sy, int32_t bucket) {
    FxQuadTexColours q;
    std::memset(&q, 0, sizeof q);
    q.head.tag = kFxQuadTexColoursTag | kCompareAlwaysBit;
    q.head.program = kFxQuadTexColoursProgram;
    prim_set_matrix(&q, kScreenSlot);
    prim_set_blend(&q, e.blend);
    prim_set_copy_tex_mode(&q, kFxScreenCopyTarget, 0, kWrapClamp, kWrapClamp, kFilterLinear, kFilterLinear);
    for (int i = 0; i < 4; ++i) q.v[i].colour = e.colour;
    // From centred units to 0..1: sx 160 gives u 0.75, sy -120 gives w 0.25.
    const float u = (sx + kHalfW) / (2.0f * kHalfW), w = (sy + kHalfH) / (2.0f * kHalfH);
    for (int32_t i = 0; i < e.layers; ++i) {
        // Only the outer edges pull in; the meeting point keeps (u, w), so the picture grows about
        // it. With zoom_step 0.05, layer 0 samples 0 to 1 and layer 2 samples 0.1 to 0.9.
        const float s = static_cast<float>(i) * e.zoom_step, t = 1.0f - s;
        put_quad(&q, {{-kHalfW, -kHalfH, s, s}, {sx, -kHalfH, u, s}, {sx, sy, u, w}, {-kHalfW, sy, s, w}}, bucket);
        put_quad(&q, {{sx, -kHalfH, u, s}, {kHalfW, -kHalfH, t, s}, {kHalfW, sy, t, w}, {sx, sy, u, w}}, bucket);
        put_quad(&q, {{-kHalfW, sy, s, w}, {sx, sy, u, w}, {sx, kHalfH, u, t}, {-kHalfW, kHalfH, s, t}}, bucket);
        put_quad(&q, {{sx, sy, u, w}, {kHalfW, sy, t, w}, {kHalfW, kHalfH, t, t}, {sx, kHalfH, u, t}}, bucket);
    }
}

void echo(const FxTimelineView& view, const FxZoomEcho& e) {
    const FxHost& host = fx_host();
    // Popped from a copy, so e.mask stays whole for fx_mask_position and the next tick.
    MonsterMask rest = e.mask;
    int32_t side = 0, slot = 0;
    if (!host.mask_pop(&rest, &side, &slot)) return;
    host.model_render(host.unit_model(side, slot));
    host.screen_copy_and_clear();
    // A monster the battle places nowhere is pictured about the world's origin.
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(e.mask, &p);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&p, view.view, &c, &depth);
    // A monster at or behind the camera has no screen point: no layers.
    if (!(depth > 0.0f)) return;
    // Depth 1266 gives k 0.5: a view x of 100 lands 50 right of centre. y is negated because
    // screen y runs downwards.
    const float k = kFocal / depth;
    draw_layers(e, k * c.x, -(k * c.y), bucket_of(e.flags, depth));
}

}  // namespace

void fx_zoom_echo_tick(FxZoomEcho* echoes, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxZoomEcho& e = echoes[i];
        if (e.life == 0) continue;
        if (e.delay > 0) {
            --e.delay;
            continue;
        }
        // Spent even when echo draws nothing; a life of 1 still draws once.
        --e.life;
        echo(view, e);
    }
}
