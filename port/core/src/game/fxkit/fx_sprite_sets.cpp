/*
 * Turns a laid-out sprite set into additive textured quads. fx_sprite_set_draw prepares one quad
 * for the whole set, then refills its colour, corners and texture coordinates for each live sprite
 * and queues it. The set is only read here, so timers, places, sizes and alphas must be ready
 * before the call.
 */
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kBlendAdd = 1;

void tile_corners(GfxQuadTex* q, const FxSpriteTiles& t, int32_t i) {
    // A count of zero or less cannot go into the modulo, so the index is then used as it stands.
    const int32_t k = t.count > 0 ? i % t.count : i;
    const float left = fx_div(static_cast<float>(t.u[k]), t.sheet_w);
    const float right = fx_div(static_cast<float>(t.u[k] + t.w[k]), t.sheet_w);
    const float top = fx_div(static_cast<float>(t.v[k]), t.sheet_h);
    const float bottom = fx_div(static_cast<float>(t.v[k] + t.h[k]), t.sheet_h);
    q->corners[0].s = left, q->corners[0].t = top;
    q->corners[1].s = right, q->corners[1].t = top;
    q->corners[2].s = right, q->corners[2].t = bottom;
    q->corners[3].s = left, q->corners[3].t = bottom;
}

}  // namespace

// Neighbours stand 0x20A0 apart and each completed three is pulled back by 0x18F0: with base 0,
// sprite 3 gets -8192 + 25056 - 6384 = 10480.
int64_t fx_sprite_set_turn(int64_t base, int32_t i) {
    return base - 0x2000 + int64_t{0x20A0} * i - int64_t{0x18F0} * (i / 3);
}

void fx_sprite_set_draw(const EffectWorkHeader* h, const FxSpriteSet& set) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(set.texture), kBlendAdd);
    for (int32_t i = 0; i < set.count; ++i) {
        if (!fx_sprite_alive(set.timers[i])) continue;
        const FxRgba colour = {set.rgb[0], set.rgb[1], set.rgb[2], set.alphas[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&set.positions[i], h->view, &c, &depth);
        fx_sprite_corners(&q, c, set.sizes[i], fx_sprite_set_turn(set.spin_base, i));
        if (set.tiles != nullptr) tile_corners(&q, *set.tiles, i);
        fx_host().prim_add(&q, fx_bucket(depth, set.tiles != nullptr && !set.tiles_by_depth ? set.sizes[i] : 0.0f));
    }
}
