/*
 * Ages an array of glints and draws each live one as four triangles around a shared centre. The
 * tick function handles delay, life and turning; draw then settles the size for that age, brings
 * the four tips into camera space through a carrier primitive, and builds the triangles from the
 * result.
 */
#include "port/core/src/game/fxkit/fx_glints.h"

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeLife = 15;
constexpr int32_t kFrontBucket = 1;

// A colour word then four positions: only to bring the tips into camera space.
struct TipCarrier {
    GfxPrim head;
    FxRgba colour;
    Vec v[4];
    uint16_t blend;
    uint16_t pad;
};
static_assert(sizeof(TipCarrier) == 72);
constexpr uint32_t kTipCarrierTag = 0x00006348;
constexpr uint64_t kTipCarrierProgram = 0x9999B;

Vec polar(float r, float degrees) {
    const float a = fx_radians(degrees);
    return {r * fx_dcos(a), r * fx_dsin(a), 0.0f};
}

void draw(const FxTimelineView& view, FxGlint& g) {
    float length = g.length, width = g.width;
    const int32_t age = g.life0 - g.life;
    // Life has already been lowered here, so the first age is 1: with grow_frames = 5 the length
    // grows at ages 1 to 4, four steps in all. The grown length is stored, and the shrinking
    // starts from it.
    if (age < g.grow_frames) {
        g.length += g.length_step;
        length = g.length;
    } else {
        // A glint that grows through its whole life has nothing left to shrink over: it keeps its size.
        const float rest = static_cast<float>(g.life0 - g.grow_frames);
        // With life0 = 30 and grow_frames = 10, rest is 20: full length at life 20, half at 10 and
        // none at 0, so there is no jump when growth ends.
        if (g.flags & kFxGlintShrinkLength) length = rest == 0.0f ? g.length : g.length / rest * g.life;
        if (g.flags & kFxGlintShrinkWidth) width = rest == 0.0f ? g.width : g.width / rest * g.life;
    }
    const Vec tips[4] = {polar(2.0f * length, g.angle), polar(2.0f * width, g.angle + 90.0f),
                         polar(2.0f * length, g.angle + 180.0f), polar(2.0f * width, g.angle + 270.0f)};
    Mtx m;
    fx_tl_billboard(view, g.position, m);
    TipCarrier carrier;
    fx_tl_prim_begin(&carrier, sizeof carrier, kTipCarrierTag, kTipCarrierProgram, kFxBlendAdd, false);
    float depth = 0.0f;
    // The carrier itself is not queued. If placing fails, this tick shows nothing, but the ageing
    // and growth stand.
    if (!fx_tl_prim_place(&carrier, tips, m, &depth)) return;

    FxTriColours t;
    fx_tl_prim_begin(&t, sizeof t, kFxTriColoursTag, kFxTriColoursProgram, kFxBlendAdd, true);
    FxRgba base = g.base, tip = g.tip;
    if (g.life <= kFadeLife && !(g.flags & kFxGlintNoFade)) {
        // Shifting first keeps the product within a byte: 0x80 gives 8 x 15 = 120 at life 15, and
        // 255 gives at most 225. An alpha below 16 becomes 0.
        base.a = static_cast<uint8_t>(g.life * (base.a >> 4));
        tip.a = static_cast<uint8_t>(g.life * (tip.a >> 4));
    }
    t.v[0].colour = base;
    t.v[1].colour = t.v[2].colour = tip;
    const Vec* c = carrier.v;
    // Tips 0 and 2 lie opposite each other, so their midpoint is the diamond's centre.
    t.v[0].x = (c[0].x + c[2].x) * 0.5f, t.v[0].y = (c[0].y + c[2].y) * 0.5f, t.v[0].z = c[0].z;
    const int32_t bucket = (g.flags & kFxGlintFront) ? kFrontBucket : fx_bucket(depth);
    for (int i = 0; i < 4; ++i) {
        const Vec& a = c[i];
        // The mask wraps tip 3 round to tip 0, which closes the diamond.
        const Vec& b = c[(i + 1) & 3];
        t.v[1].x = a.x, t.v[1].y = a.y, t.v[1].z = a.z;
        t.v[2].x = b.x, t.v[2].y = b.y, t.v[2].z = b.z;
        fx_tl_prim_queue(&t, bucket);
    }
}

}  // namespace

void fx_glints_tick(FxGlint* glints, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxGlint& g = glints[i];
        if (g.life == 0) continue;
        if (g.delay > 0) {
            --g.delay;
            continue;
        }
        // Lowered before drawing, so the last draw happens at life 0, and the next tick treats the
        // slot as free.
        --g.life;
        g.angle += g.angle_step;
        draw(view, g);
    }
}
