/*
 * Two pools of turning, camera-facing squares share one draw routine. A pool's tick lowers life,
 * derives the age as total minus life, advances the size and hands a filled-in Turning to draw,
 * which builds the quad, places it and queues it by depth. Flares take one common texture and a
 * colour chosen by flags, while motes bring both in their record. A delay holds back ageing,
 * growth and drawing alike.
 */
#include "port/core/src/game/fxkit/fx_flares.h"

#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kFlareTexture = 58;
constexpr int32_t kBlendSubtract = 2;
constexpr int32_t kFadeTicks = 7;
constexpr uint8_t kDarkGrey = 48, kDarkAlpha = 128, kDarkStep = 6;
constexpr uint8_t kBrightAlphaStep = 8, kGreenStart = 128;
constexpr float kQuarterDegrees = 90.0f;
constexpr FxAtlasCell kMirroredTiles = {0.0f, 2.0f, 0.0f, 2.0f};

FxRgba colour_of(const FxFlare& f, int32_t age) {
    // Dark flares fade in their grey value and hold their alpha at 128. Grey climbs 6 a tick, so
    // age 7 gives 42 and age 8 meets the full 48 without a jump.
    if (f.flags & kFxFlareDark) {
        FxRgba c = {kDarkGrey, kDarkGrey, kDarkGrey, kDarkAlpha};
        auto grey = [&](int32_t n) { c.r = c.g = c.b = static_cast<uint8_t>(kDarkStep * n); };
        if (age <= kFadeTicks) grey(age);
        if (f.life <= kFadeTicks) grey(f.life);
        return c;
    }
    const bool tinted = (f.flags & (kFxFlareViolet | kFxFlareBlue)) != 0;
    FxRgba c = (f.flags & kFxFlareBlue)     ? FxRgba{16, 32, 192, 64}
               : (f.flags & kFxFlareViolet) ? FxRgba{64, 0, 160, 64}
                                            : FxRgba{192, 96, 16, 64};
    // A flare spawned with life and total 20 is first drawn at age 1 with alpha 8 and reaches 56
    // at age 7, then 64. A tinted one also starts greener: 120 at age 1, 72 at age 7, then its own
    // green.
    if (age <= kFadeTicks) {
        c.a = static_cast<uint8_t>(kBrightAlphaStep * age);
        if (tinted) c.g = static_cast<uint8_t>(kGreenStart - kBrightAlphaStep * age);
    }
    // The fade-out is tested last and wins where both fades overlap: with a total of 10, age 3 has
    // life 7 and gets alpha 56, not 24.
    if (f.life <= kFadeTicks) c.a = static_cast<uint8_t>(kBrightAlphaStep * f.life);
    return c;
}

// A square standing turned by `degrees` in the camera's plane.
struct Turning {
    Vec position;
    float radius;
    float degrees;
    uint32_t texture;
    bool mirrored;
    int32_t blend;
    FxRgba colour;
    int turns;
};

void draw(const FxTimelineView& view, const Turning& t) {
    Mtx mv;
    fx_tl_billboard(view, t.position, mv);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, t.blend, true);
    const uint32_t wrap = t.mirrored ? kFxWrapMirror : kFxWrapClamp;
    fx_tl_prim_texture(&q, t.texture, wrap, wrap);
    fx_tl_quad_cell(&q, t.mirrored ? kMirroredTiles : fx_atlas_cell(0));
    static_assert(sizeof t.colour == sizeof q.colour);
    std::memcpy(&q.colour, &t.colour, sizeof t.colour);
    Vec corners[4];
    // The radius reaches the corners, so at 0 degrees the square stands on a corner: radius 10
    // gives (10, 0), (0, 10), (-10, 0) and (0, -10). Upright sides need 45 degrees.
    for (int k = 0; k < 4; ++k) {
        const float a = fx_radians(t.degrees + kQuarterDegrees * static_cast<float>(k));
        corners[k] = {t.radius * fx_dcos(a), t.radius * fx_dsin(a), 0.0f};
    }
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, mv, &depth)) return;
    fx_tl_quarter_turns(&q, t.turns);
    fx_tl_prim_queue(&q, fx_bucket(depth));
}

FxRgba mote_colour(const FxMote& m, int32_t age) {
    FxRgba c = m.colour;
    if (m.flags & kFxMoteNoFade) return c;
    // Alpha 100 fades in steps of 12, from 84 at age 7 to 100 at age 8. An alpha under 8 gives
    // step 0 and stays at 0 during both fades.
    const uint8_t step = static_cast<uint8_t>(m.colour.a >> 3);
    if (age <= kFadeTicks) c.a = static_cast<uint8_t>(step * age);
    if (m.life <= kFadeTicks) c.a = static_cast<uint8_t>(step * m.life);
    return c;
}

}  // namespace

void fx_flare_pool_tick(FxFlare* pool, int32_t count) {
    // Looked up on every call, so that a change of skin shows at once.
    const uint32_t texture = fx_host().texture_lookup(kFlareTexture);
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxFlare& f = pool[i];
        if (f.life == 0) continue;
        if (f.delay > 0) {
            --f.delay;
            continue;
        }
        --f.life;
        const int32_t age = static_cast<int32_t>(f.total) - f.life;
        f.radius += f.growth;
        f.angle += f.spin;
        const bool dark = (f.flags & kFxFlareDark) != 0;
        draw(view, {f.position, f.radius, f.angle, texture, false, dark ? kBlendSubtract : kFxBlendAdd,
                    colour_of(f, age), f.flags >> kFxFlareTurnShift});
    }
}

void fx_mote_pool_tick(FxMote* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxMote& m = pool[i];
        if (m.life == 0) continue;
        if (m.delay > 0) {
            --m.delay;
            continue;
        }
        --m.life;
        m.radius += m.growth;
        const int32_t age = static_cast<int32_t>(m.total) - m.life;
        // The angle is worked out from the age, so the first draw is already turned by one spin.
        // The shift also brings kFxMoteNoFade down as 4, a whole turn on top of the quarter turns.
        draw(view, {m.position, m.radius, static_cast<float>(age) * m.spin, m.texture, (m.flags & kFxMoteMirror) != 0,
                    kFxBlendAdd, mote_colour(m, age), m.flags >> kFxMoteTurnShift});
    }
}
