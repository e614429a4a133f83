/*
 * Ages the ribbons once a tick and draws the live ones, past their delay, as chains of quads in
 * camera space. Linking must come first, since the tick finds the points through the offsets
 * stored there. Points become camera-facing crosses, and neighbouring crosses are joined segment
 * by segment. Fading and growth both follow the age, which is life0 minus the life left.
 */
#include "port/core/src/game/fxkit/fx_bolt_ribbons.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kTexture = 11;
constexpr int32_t kFrontBucket = 1;
constexpr int32_t kFadeTicks = 7;
constexpr uint32_t kCarrierTag = 0x00006348;
constexpr uint64_t kCarrierProgram = 0x9999B;

// Four positions and one colour: only to bring a point's cross into camera space.
struct Carrier {
    GfxPrim head;
    FxRgba colour;
    Vec v[4];
    uint16_t blend;
    uint16_t pad;
};
static_assert(sizeof(Carrier) == 72);

// A point's cross in camera space: centre, left, upper and right corners.
struct Cross {
    Vec p, l, u, r;
    float depth;
};

Cross cross_at(const FxTimelineView& view, float x, float z, float w) {
    Mtx m;
    fx_tl_billboard(view, {x, kFxBoltY, z}, m);
    const Vec corners[4] = {{-w, 0.0f, 0.0f}, {0.0f, w, 0.0f}, {w, 0.0f, 0.0f}, {0.0f, -w, 0.0f}};
    Carrier c;
    fx_tl_prim_begin(&c, sizeof c, kCarrierTag, kCarrierProgram, kFxBlendAdd, false);
    Cross out;
    out.depth = 0.0f;
    fx_tl_prim_place(&c, corners, m, &out.depth);
    out.l = c.v[0], out.u = c.v[1], out.r = c.v[2];
    // The left and right corners lie at -w and +w, so their midpoint is the point itself.
    out.p = {(c.v[0].x + c.v[2].x) * 0.5f, (c.v[0].y + c.v[2].y) * 0.5f, (c.v[0].z + c.v[2].z) * 0.5f};
    return out;
}

// Fades in steps of an eighth: alpha 128 gives 16 at age 1, 112 at age 7 and the full 128 from age
// 8. The age test comes last, so it wins when a short ribbon meets both.
uint8_t faded(uint8_t alpha, const FxBoltRibbon& b, int32_t age) {
    if (b.flags & kFxBoltNoFade) return alpha;
    uint8_t a = alpha;
    if (b.life <= kFadeTicks) a = static_cast<uint8_t>((alpha >> 3) * b.life);
    if (age <= kFadeTicks) a = static_cast<uint8_t>((alpha >> 3) * age);
    return a;
}

const float* array_at(const FxBoltRibbon& b, int32_t offset) {
    return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(&b) + offset);
}

void draw(const FxTimelineView& view, const FxBoltRibbon& b, int32_t age, uint32_t texture) {
    int32_t n = b.points - 1;
    // With 5 points there are 4 segments: 1 shows at age 1, 2 at age 2, all 4 from age 4.
    if ((b.flags & kFxBoltGrows) && age < n) n = age;
    if (n <= 0) return;
    const float* xs = array_at(b, b.xs);
    const float* zs = array_at(b, b.zs);
    FxRgba edge = b.edge, core = b.core;
    edge.a = faded(b.edge.a, b, age);
    core.a = faded(b.core.a, b, age);
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd, true);
    fx_tl_prim_texture(&q, texture, kFxWrapClamp, kFxWrapClamp);
    const float us[4] = {0.0f, 0.5f, 0.5f, 0.0f}, vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        q.v[i].u = us[i], q.v[i].v = vs[i];
        q.v[i].colour = (i == 1 || i == 2) ? core : edge;
    }
    Cross a = cross_at(view, xs[0], zs[0], b.half_width);
    for (int32_t i = 0; i < n; ++i) {
        const Cross c = cross_at(view, xs[i + 1], zs[i + 1], b.half_width);
        const bool last = i == n - 1;
        const int32_t bucket = (b.flags & kFxBoltFront) ? kFrontBucket : fx_bucket(c.depth);
        const Vec* sides[3][2] = {{&a.l, &c.l}, {&a.r, &c.r}, {&a.u, &c.u}};
        for (const auto& side : sides) {
            // The last outer corner falls onto the centre line, which closes the fin to a point;
            // on a growing ribbon that is the current tip.
            const Vec v[4] = {*side[0], a.p, c.p, last ? c.p : *side[1]};
            for (int k = 0; k < 4; ++k) q.v[k].x = v[k].x, q.v[k].y = v[k].y, q.v[k].z = v[k].z;
            fx_tl_prim_queue(&q, bucket);
        }
        a = c;
    }
}

}  // namespace

void fx_bolt_ribbon_link(FxBoltRibbon* ribbon, const float* xs, const float* zs) {
    const auto* self = reinterpret_cast<const uint8_t*>(ribbon);
    // Moving the ribbon and its arrays together keeps the offsets true; copying a ribbon alone to
    // another place needs a new link.
    ribbon->xs = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(xs) - self);
    ribbon->zs = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(zs) - self);
}

void fx_bolt_ribbons_tick(FxBoltRibbon* ribbons, int32_t count) {
    const uint32_t texture = fx_host().texture_lookup(kTexture);
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxBoltRibbon& b = ribbons[i];
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        // Life drops before the draw, so a life and life0 of 10 give ages 1 to 10. The last draw
        // has life 0, hence alpha 0 unless fading is off.
        --b.life;
        b.half_width += b.half_width_step;
        draw(view, b, static_cast<int32_t>(b.life0) - b.life, texture);
    }
}
