/*
 * Moves, ages and draws a fixed pool of camera-facing quads, one step per call. A slot with no
 * life is skipped, and a delay is counted down before the life starts to run. The flags choose the
 * motion, the texture and blending, the fade and the draw order.
 */
#include "port/core/src/game/fxkit/fx_billboards.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kPlainTexture = 1, kGlowTexture = 2;
constexpr int32_t kBlendAlpha = 0;
constexpr float kGravity = -0.5f;
constexpr uint8_t kFadeLife = 15;
constexpr int32_t kFrontBucket = 1;

void travel(FxBillboard& b) {
    if (b.flags & kFxBillboardEased) {
        // A zero period comes only from leftover bytes: no travel then.
        if (b.life0 == 0) return;
        const int32_t e = b.life0 - b.life;
        // Slows from nearly full speed to a stop: the factor is 0.5 at half the period and 0 at
        // its end. A life of 20 thus covers 9.5 times the velocity in all.
        const float f = (fx_dcos(fx_radians(static_cast<float>(e) * (180.0f / b.life0))) + 1.0f) * 0.5f;
        b.position.x += f * b.velocity.x, b.position.y += f * b.velocity.y, b.position.z += f * b.velocity.z;
        return;
    }
    if (b.flags & kFxBillboardGravity) b.velocity.y += kGravity;
    b.position.x += b.velocity.x, b.position.y += b.velocity.y, b.position.z += b.velocity.z;
}

void draw(const FxTimelineView& view, const FxBillboard& b) {
    const bool plain = (b.flags & kFxBillboardPlain) != 0;
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, plain ? kBlendAlpha : kFxBlendAdd,
                     (b.flags & kFxBillboardOnTop) != 0);
    const uint32_t handle = fx_host().texture_lookup(plain ? kPlainTexture : kGlowTexture);
    // The glow spans its mirrored texture twice each way, so the image holds one quarter of the
    // shape.
    const float span = plain ? 1.0f : 2.0f;
    fx_tl_prim_texture(&q, handle, plain ? kFxWrapClamp : kFxWrapMirror, plain ? kFxWrapClamp : kFxWrapMirror);
    fx_tl_quad_cell(&q, {0.0f, span, 0.0f, span});
    FxRgba colour = b.colour;
    // Drops the low four bits of the alpha so that the product fits a byte: 0xFF gives 225 at life
    // 15 and 0 at life 0.
    if (!(b.flags & kFxBillboardNoFade) && b.life <= kFadeLife) colour.a = static_cast<uint8_t>(b.life * (colour.a >> 4));
    static_assert(sizeof colour == sizeof q.colour);
    std::memcpy(&q.colour, &colour, sizeof colour);
    Mtx m;
    fx_tl_billboard(view, b.position, m);
    const float s = b.size;
    const Vec corners[4] = {{-s, s, 0.0f}, {s, s, 0.0f}, {s, -s, 0.0f}, {-s, -s, 0.0f}};
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, m, &depth)) return;
    fx_tl_quarter_turns(&q, b.flags >> kFxBillboardTurnShift);
    fx_tl_prim_queue(&q, (b.flags & kFxBillboardFront) ? kFrontBucket : fx_bucket(depth));
}

}  // namespace

void fx_billboards_tick(FxBillboard* pool) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < kFxBillboards; ++i) {
        FxBillboard& b = pool[i];
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        // Counted before the move and the draw, so the last draw happens at life 0.
        --b.life;
        travel(b);
        b.size += b.size_step;
        draw(view, b);
    }
}
