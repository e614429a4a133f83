/*
 * Draws two layers of sprites that close in on the actor's point from points on a sphere around
 * it, each sprite driven by its own phase. A tick places and draws both layers from their current
 * phases, then advances the phases for the next tick. While the part runs, the phases wrap and the
 * sprites start over; once its phase reaches the fade, each sprite finishes its cycle and parks,
 * and the part ends when both layers are fully parked.
 */
#include "port/core/src/game/fxkit/fx_gather.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr int32_t kBlendAdd = 1;
constexpr float kTwinkle = 1.4f;

struct Sprite {
    Vec position;
    float size;
    uint8_t alpha;
};

void build(const FxGatherPart* g, const FxGatherLayer& l, bool twinkles, Sprite* out) {
    // The flagged layer is 1.4 times larger on odd ticks.
    const float f_twinkle = twinkles && (g->count & 1) ? kTwinkle : 1.0f;
    for (int32_t i = 0; i < kFxGatherSprites; ++i) {
        const int32_t p = l.phase[i];
        const int32_t e = p < 0 ? 0 : (p > kFull ? kFull : p);
        // Falls from 1 at phase 0 to 0 at kFull, shrinking both distance and size as the cycle
        // runs.
        const float f = fx_sin16(kFull - e);
        // These angles depend on the index alone, so a sprite keeps its direction for life. The
        // direction has unit length, which makes reach the distance from the centre.
        const int64_t a = 0x9863 + int64_t{0x2358} * i, b = 0x2356 + int64_t{0x5358} * i;
        const int64_t r = 0x5423 + int64_t{0x5853} * i;
        const float reach = f * l.radius;
        const float lean = fx_sin16(a - 0x4000);
        out[i].position = {g->centre.x + fx_sin16(b) * (lean * reach), g->centre.y + fx_sin16(a) * reach,
                           g->centre.z + fx_cos16(b) * (lean * reach)};
        out[i].size = (fx_sin16(r) * l.size_wobble + l.size_base) * f * f_twinkle;
        // Fades in over the first half of the cycle: phase 0x1000 with alpha 0x80 gives 0x40, and
        // from 0x2000 on the full alpha holds.
        out[i].alpha = p >= 0x2000 ? l.colour.a : static_cast<uint8_t>(e * l.colour.a >> 13);
    }
}

void draw(const EffectWorkHeader* h, const FxGatherPart* g, const FxGatherLayer& l, uint32_t handle, bool atlas,
          const Sprite* sprites) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(handle), kBlendAdd);
    // The start fills the atlas fields of the first layer alone, so they must not be read for the
    // second.
    if (atlas) {
        const float left = l.cell_u / l.atlas_w, right = (l.cell_u + l.cell_w) / l.atlas_w;
        const float top = l.cell_v / l.atlas_h, bottom = (l.cell_v + l.cell_h) / l.atlas_h;
        q.corners[0].s = left, q.corners[0].t = top;
        q.corners[1].s = right, q.corners[1].t = top;
        q.corners[2].s = right, q.corners[2].t = bottom;
        q.corners[3].s = left, q.corners[3].t = bottom;
    }
    for (int32_t i = 0; i < kFxGatherSprites; ++i) {
        // Skips sprites still waiting at 0 or below and those parked at kFull.
        if (l.phase[i] < 1 || l.phase[i] > kFull - 1) continue;
        const FxRgba colour = {l.colour.r, l.colour.g, l.colour.b, sprites[i].alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&sprites[i].position, h->view, &c, &depth);
        // Worked in 64 bits so that a long-running count cannot overflow the product. At count 0,
        // sprite 3 gets 0x61E0 - 0x18F0 - 0x2000 = 0x28F0.
        const int64_t turn = int64_t{g->count} * l.spin - 0x2000 + int64_t{0x20A0} * i - int64_t{0x18F0} * (i / 3);
        fx_sprite_corners(&q, c, sprites[i].size, turn);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

// One layer's step; the count of sprites that have completed their cycle.
int32_t advance(FxGatherLayer& l, int32_t count, bool finishing) {
    const int32_t step = fx_angle(int64_t{count} * l.accel + l.speed);
    int32_t done = 0;
    for (int32_t& p : l.phase) {
        if (!finishing) {
            p += step;
            // The excess is carried into the next cycle, which keeps the stagger: 0x3F00 plus a
            // step of 0x200 becomes 0x100.
            if (p > kFull) p -= kFull;
        } else if (p < 0) {
            // A sprite that has not set out is parked without being shown; it is counted from the
            // next tick on.
            p = kFull;
        } else {
            p += step;
            // With a positive step a parked sprite passes kFull again every tick and is counted
            // anew, so the total reaches kFxGatherSprites just when all are parked.
            if (p > kFull) p = kFull, ++done;
        }
    }
    return done;
}

}  // namespace

// Fills the whole part even when a texture is missing; the answer alone reports it.
int fx_gather_start(FxGatherPart* g, const FxGatherLook& look) {
    const int32_t textures[2] = {45, 40};
    uint32_t handles[2];
    const int all = fx_textures_take(handles, textures, 2);
    g->tex_first = handles[0], g->tex_second = handles[1];
    g->phase = 0;
    g->count = 0;
    FxGatherLayer* layers[2] = {&g->first, &g->second};
    const FxGatherLook::Layer* looks[2] = {&look.first, &look.second};
    for (int l = 0; l < 2; ++l) {
        FxGatherLayer& layer = *layers[l];
        const FxGatherLook::Layer& v = *looks[l];
        // Negative phases stagger the sprites: at a step of 64, sprite 3 starts at -384 and needs
        // six ticks to reach 0.
        for (int32_t i = 0; i < kFxGatherSprites; ++i) layer.phase[i] = -128 * i;
        layer.speed = v.speed, layer.accel = v.accel, layer.spin = v.spin;
        layer.radius = v.radius, layer.size_wobble = v.size_wobble, layer.size_base = v.size_base;
        layer.colour = v.colour;
    }
    g->first.atlas_w = look.atlas_w, g->first.atlas_h = look.atlas_h;
    g->first.cell_u = look.cell_u, g->first.cell_v = look.cell_v;
    g->first.cell_w = look.cell_w, g->first.cell_h = look.cell_h;
    return all;
}

void fx_gather_tick(const EffectWorkHeader* h, FxGatherPart* g) {
    // Copied every tick so that the sprites follow the actor; the header's camera and actor point
    // must be up to date by now.
    g->centre = h->actor_point;
    Sprite first[kFxGatherSprites], second[kFxGatherSprites];
    build(g, g->first, true, first);
    build(g, g->second, false, second);
    draw(h, g, g->first, g->tex_first, true, first);
    draw(h, g, g->second, g->tex_second, false, second);
    const bool finishing = g->phase >= kEffectPhaseFadeLast;
    const int32_t done_first = advance(g->first, g->count, finishing);
    const int32_t done_second = advance(g->second, g->count, finishing);
    if (finishing && done_first == kFxGatherSprites && done_second == kFxGatherSprites) g->phase = kEffectPhaseEnded;
    ++g->count;
}
