/*
 * Draws a set of turned squares, adding a glow to the odd ones. Two prims are prepared once with
 * texture and blend, then given new colour and corners for each element.
 */
#include "port/core/src/game/fxkit/fx_sprite_pairs.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

// A missing texture leaves its prims without one; they are queued all the same.
void fx_sprite_pairs_draw(const Mtx view, const FxSpritePairs& p) {
    GfxQuadTex sprite, glow;
    fx_quad_tex_prepare(&sprite, kFxCameraSpace, fx_texture(p.sprite_tex), p.sprite_blend);
    fx_quad_tex_prepare(&glow, kFxCameraSpace, fx_texture(p.glow_tex), p.glow_blend);
    for (int32_t k = 0; k < p.count; ++k) {
        // A hidden element loses its glow as well.
        if (p.counters[k] < 1 || p.counters[k] > 0x3FFF) continue;
        Vec c;
        float depth = 0.0f;
        point_view_transform(&p.positions[k], view, &c, &depth);
        // turn_every must not be zero. With step 0x1000, skip 0x800 and every 4, element 5 gets
        // 0x5000 - 0x800 - 0x2000 = 0x2800.
        const int64_t turn = int64_t{p.turn_step} * k - int64_t{p.turn_skip} * (k / p.turn_every) - 0x2000;
        std::memcpy(&sprite.colour, &p.colours[k], sizeof(FxRgba));
        fx_sprite_corners(&sprite, c, p.sizes[k], turn);
        fx_host().prim_add(&sprite, fx_bucket(depth));
        if ((k & 1) == 0) continue;
        // Without glow points the glow keeps its sprite's centre and depth.
        Vec g = c;
        float glow_depth = depth;
        if (p.glow_points != nullptr) point_view_transform(&p.glow_points[k], view, &g, &glow_depth);
        std::memcpy(&glow.colour, &p.glow_colours[k], sizeof(FxRgba));
        fx_sprite_corners(&glow, g, p.sizes[k] * p.glow_factor, turn);
        fx_host().prim_add(&glow, fx_bucket(glow_depth, p.glow_depth_bias));
    }
}
