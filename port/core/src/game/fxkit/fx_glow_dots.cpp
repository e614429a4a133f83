/*
 * Ages an array of glow dots and queues each live one as a camera-facing textured square. Size and
 * fade both follow from the remaining life, so nothing but life and delay changes from tick to
 * tick.
 */
#include "port/core/src/game/fxkit/fx_glow_dots.h"

#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr FxRgba kGlow = {0x80, 0x80, 0x80, 0x80};
constexpr uint8_t kFadeLife = 15;
constexpr uint8_t kAlphaStep = 8;

void draw(const FxTimelineView& view, const FxGlowDot& d, uint32_t texture) {
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, kFxBlendAdd, true);
    fx_tl_prim_texture(&q, texture, kFxWrapClamp, kFxWrapClamp);
    fx_tl_quad_cell(&q, {0.0f, 1.0f, 0.0f, 1.0f});
    FxRgba colour = kGlow;
    // 15 x 8 = 120 carries on smoothly from the full 128.
    if (!(d.flags & kFxGlowDotNoFade) && d.life <= kFadeLife) colour.a = static_cast<uint8_t>(d.life * kAlphaStep);
    std::memcpy(&q.colour, &colour, sizeof colour);
    const float h = fx_glow_dot_half_side(d);
    const Vec corners[4] = {{-h, h, 0.0f}, {h, h, 0.0f}, {h, -h, 0.0f}, {-h, -h, 0.0f}};
    Mtx m;
    fx_tl_billboard(view, d.position, m);
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, m, &depth)) return;
    fx_tl_prim_queue(&q, (d.flags & kFxGlowDotFront) ? 0 : fx_bucket(depth));
}

}  // namespace

float fx_glow_dot_half_side(const FxGlowDot& dot) {
    const int32_t e = dot.life0 - dot.life;
    // With life0 = 20 and size 3 the side changes by 0.3 a tick: 1.5 at life 15, 3 at life 10, 1.5
    // at life 5. An odd life0 peaks slightly above size: with 21, t goes from 9 to 11.
    const int32_t t = e < (dot.life0 >> 1) ? e : dot.life;
    // A glow written with no life0 has no swell: it draws nothing.
    return fx_div(dot.size * 2.0f, static_cast<float>(dot.life0)) * static_cast<float>(t);
}

void fx_glow_dots_tick(FxGlowDot* dots, int32_t count, int32_t texture) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    const uint32_t handle = fx_host().texture_lookup(texture);
    for (int32_t i = 0; i < count; ++i) {
        FxGlowDot& d = dots[i];
        if (d.life == 0) continue;
        // Life does not run during the delay: a delay of 2 skips two ticks and draws on the third.
        if (d.delay > 0) {
            --d.delay;
            continue;
        }
        --d.life;
        draw(view, d, handle);
    }
}
