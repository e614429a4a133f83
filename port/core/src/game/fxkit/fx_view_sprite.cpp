/*
 * Carries a point through the header's view matrix and queues one prepared quad there, sized,
 * tinted and turned for that call.
 */
#include "port/core/src/game/fxkit/fx_view_sprite.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"

void FxViewSprite::put(const Vec& at, float size, FxRgba colour, int64_t turn) {
    std::memcpy(&q.colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, h->view, &c, &depth);
    fx_sprite_corners(&q, c, size, turn - 0x2000);
    fx_host().prim_add(&q, fx_bucket(depth, nearer_by_size ? size : 0.0f));
}

// The sprite keeps the h pointer and put reads its view at every call, so h must outlive it.
FxViewSprite fx_view_sprite(const EffectWorkHeader* h, uint32_t texture, int32_t blend, bool nearer_by_size) {
    FxViewSprite out{h, {}, nearer_by_size};
    fx_quad_tex_prepare(&out.q, kFxCameraSpace, fx_texture(texture), blend);
    return out;
}
