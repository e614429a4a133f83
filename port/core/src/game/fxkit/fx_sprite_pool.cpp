#include "port/core/src/game/fxkit/fx_sprite_pool.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr float kBounce = -0.7f;
constexpr uint8_t kFadeLife = 15;
constexpr FxAtlasCell kMirrored = {0.0f, 2.0f, 0.0f, 2.0f};

bool step(FxSprite& s) {
    if (s.life == 0) return false;
    if (s.delay > 0) {
        --s.delay;
        return false;
    }
    --s.life;
    s.velocity.y += s.gravity;
    s.position.x += s.velocity.x;
    s.position.y += s.velocity.y;
    s.position.z += s.velocity.z;
    if (s.position.y < 0.0f) {
        s.position.y = 0.0f;
        if (s.flags & kFxSpriteDieOnGround) {
            s.life = 0;
        } else if (s.flags & kFxSpriteBounce) {
            s.velocity.y *= kBounce;
        }
    }
    s.size += s.growth;
    return true;
}

uint8_t alpha_of(const FxSprite& s, uint8_t life) {
    uint8_t a = s.colour.a;
    if (!(s.flags & kFxSpriteNoFade) && life <= kFadeLife) a = static_cast<uint8_t>((a >> 4) * life);
    if ((s.flags & kFxSpriteBlink) && (life & 1)) a = static_cast<uint8_t>(s.colour.a >> 1);
    return a;
}

void draw(const FxTimelineView& view, const FxSprite& s) {
    Mtx mv;
    fx_tl_billboard(view, s.position, mv);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, s.blend, true);
    const bool mirrored = (s.flags & kFxSpriteMirror) && s.cell == 0;
    const uint32_t wrap = mirrored ? kFxWrapMirror : kFxWrapClamp;
    fx_tl_prim_texture(&q, s.texture, wrap, wrap);
    fx_tl_quad_cell(&q, mirrored ? kMirrored : fx_atlas_cell(s.cell));
    FxRgba colour = s.colour;
    colour.a = alpha_of(s, s.life);
    static_assert(sizeof colour == sizeof q.colour);
    std::memcpy(&q.colour, &colour, sizeof colour);
    const Vec corners[4] = {{-s.size, s.size, 0.0f}, {s.size, s.size, 0.0f}, {s.size, -s.size, 0.0f},
                            {-s.size, -s.size, 0.0f}};
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, mv, &depth)) return;
    fx_tl_quarter_turns(&q, s.flags >> kFxSpriteTurnShift);
    fx_tl_prim_queue(&q, fx_bucket(depth));
}

}  // namespace

void fx_sprite_pool_tick(FxSprite* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        if (step(pool[i])) draw(view, pool[i]);
    }
}
