/*
 * Ages and moves the live sprites of a pool and draws each as a camera-facing square. Stepping
 * comes first, so a sprite is drawn at its new position and life; fx_square_draw also serves
 * callers without a pool.
 */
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
    // A waiting sprite neither ages nor shows, so delay adds to its life.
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
        // Dying wins when both ground flags are set. The sprite is still drawn this tick with life
        // 0, which the fade makes fully transparent unless kFxSpriteNoFade is set.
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
    // Alpha 255 gives 225 at life 15 and 15 at life 1; an alpha below 16 gives 0 throughout the
    // fade.
    if (!(s.flags & kFxSpriteNoFade) && life <= kFadeLife) a = static_cast<uint8_t>((a >> 4) * life);
    // Halves the full alpha, not the faded one: from 200, life 3 gives 100 and life 2 gives 24.
    if ((s.flags & kFxSpriteBlink) && (life & 1)) a = static_cast<uint8_t>(s.colour.a >> 1);
    return a;
}

void draw(const FxTimelineView& view, const FxSprite& s) {
    const bool mirrored = (s.flags & kFxSpriteMirror) && s.cell == 0;
    FxRgba colour = s.colour;
    colour.a = alpha_of(s, s.life);
    fx_square_draw(view, {s.position, s.size, s.texture, colour, s.blend, s.cell, mirrored, s.flags >> kFxSpriteTurnShift});
}

}  // namespace

void fx_square_draw(const FxTimelineView& view, const FxSquare& sq) {
    Mtx mv;
    fx_tl_billboard(view, sq.position, mv);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, sq.blend, true);
    const uint32_t wrap = sq.mirrored ? kFxWrapMirror : kFxWrapClamp;
    fx_tl_prim_texture(&q, sq.texture, wrap, wrap);
    fx_tl_quad_cell(&q, sq.mirrored ? kMirrored : fx_atlas_cell(sq.cell));
    static_assert(sizeof sq.colour == sizeof q.colour);
    std::memcpy(&q.colour, &sq.colour, sizeof sq.colour);
    const float e = sq.size;
    const Vec corners[4] = {{-e, e, 0.0f}, {e, e, 0.0f}, {e, -e, 0.0f}, {-e, -e, 0.0f}};
    float depth = 0.0f;
    // A square that cannot be placed is dropped before it is queued; depth is used only after
    // success.
    if (!fx_tl_prim_place(&q, corners, mv, &depth)) return;
    fx_tl_quarter_turns(&q, sq.turns);
    fx_tl_prim_queue(&q, fx_bucket(depth));
}

void fx_sprite_pool_tick(FxSprite* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        if (step(pool[i])) draw(view, pool[i]);
    }
}
