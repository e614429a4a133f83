/*
 * Ages a pool of turning squares and draws each one that is past its delay. The tick looks the
 * texture up once, moves a square, then hands it to the draw, which takes the colour from the
 * square's age. Since life has already dropped by then, a square's first drawn age is 1 and its
 * last drawn life is 0.
 */
#include "port/core/src/game/fxkit/fx_spin_quads.h"

#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kBlendSubtract = 2;
constexpr int32_t kRampTicks = 7;
constexpr uint8_t kGreyStep = 6, kAlphaStep = 8;
constexpr FxRgba kGrey = {0x30, 0x30, 0x30, 0x80};
constexpr FxRgba kBlue = {0x10, 0x20, 0xC0, 0x40};
constexpr FxRgba kPurple = {0x40, 0x00, 0xA0, 0x40};
constexpr FxRgba kOrange = {0xC0, 0x60, 0x10, 0x40};
constexpr uint8_t kBrightGreen = 0x80;

// Needs life0 to hold the starting life, since age is life0 - life. The fade-out is tested last,
// so it wins over the fade-in when a short life puts a square in both ramps.
FxRgba colour_of(const FxSpinQuad& s) {
    const int32_t e = s.life0 - s.life;
    if (s.flags & kFxSpinSubtract) {
        FxRgba c = kGrey;
        // Brightness is what a subtracting square fades by, so alpha stays put. Grey goes 6, 12
        // and so on to 42 at age 7, then holds at 48.
        auto grey = [&](int32_t n) {
            const auto v = static_cast<uint8_t>(n * kGreyStep);
            c.r = c.g = c.b = v;
        };
        if (e <= kRampTicks) grey(e);
        if (s.life <= kRampTicks) grey(s.life);
        return c;
    }
    const bool tinted = (s.flags & (kFxSpinBlue | kFxSpinPurple)) != 0;
    FxRgba c = (s.flags & kFxSpinBlue) ? kBlue : (s.flags & kFxSpinPurple) ? kPurple : kOrange;
    if (e <= kRampTicks) {
        c.a = static_cast<uint8_t>(e * kAlphaStep);
        // Blue and purple squares start greenish: green is 120 at age 1 and 72 at age 7, then
        // drops to the colour's own value. Alpha meanwhile climbs from 8 to 56 before holding at
        // 64.
        if (tinted) c.g = static_cast<uint8_t>(kBrightGreen - e * kAlphaStep);
    }
    if (s.life <= kRampTicks) c.a = static_cast<uint8_t>(s.life * kAlphaStep);
    return c;
}

void draw(const FxTimelineView& view, const FxSpinQuad& s, uint32_t texture) {
    Mtx m;
    fx_tl_billboard(view, s.position, m);
    const bool subtract = (s.flags & kFxSpinSubtract) != 0;
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, subtract ? kBlendSubtract : kFxBlendAdd, true);
    fx_tl_prim_texture(&q, texture, kFxWrapClamp, kFxWrapClamp);
    fx_tl_quad_cell(&q, {0.0f, 1.0f, 0.0f, 1.0f});
    const FxRgba colour = colour_of(s);
    std::memcpy(&q.colour, &colour, sizeof colour);
    Vec corners[4];
    for (int i = 0; i < 4; ++i) {
        const float a = fx_radians(s.angle + 90.0f * static_cast<float>(i));
        corners[i] = {s.radius * fx_dcos(a), s.radius * fx_dsin(a), 0.0f};
    }
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, m, &depth)) return;
    fx_tl_quarter_turns(&q, s.flags >> kFxSpinTurnShift);
    fx_tl_prim_queue(&q, fx_bucket(depth));
}

}  // namespace

void fx_spin_quads_tick(FxSpinQuad* quads, int32_t count, int32_t texture) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    const uint32_t handle = fx_host().texture_lookup(texture);
    for (int32_t i = 0; i < count; ++i) {
        FxSpinQuad& s = quads[i];
        if (s.life == 0) continue;
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        --s.life;
        s.radius += s.radius_step;
        s.angle += s.angle_step;
        draw(view, s, handle);
    }
}
