/*
 * Moves and draws a pool of sprites, one pass per tick, with the step deciding whether the draw
 * follows. A waiting or free sprite is skipped, and a live one is drawn in the same tick it moved.
 * Texture, blend and colour belong to each sprite, so the draw builds its quad afresh.
 */
#include "port/core/src/game/fxkit/fx_spin_sprites.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeBelow = 16;
constexpr FxAtlasCell kMirrored = {0.0f, 2.0f, 0.0f, 2.0f};

bool step(FxSpinSprite& s, FxEaseAngle form) {
    if (s.life == 0) return false;
    if (s.delay > 0) {
        --s.delay;
        return false;
    }
    --s.life;
    const float a = fx_ease_angle(s.total - s.life, s.total, form);
    // Maps the cosine to 1 at 0 degrees, 0.5 at 90 and 0 at 180, so the velocity itself is never
    // changed.
    const float ease = (fx_dcos(a) + 1.0f) / 2.0f;
    s.position.x += s.velocity.x * ease;
    s.position.y += s.velocity.y * ease;
    s.position.z += s.velocity.z * ease;
    if (s.position.y < 0.0f) {
        s.position.y = 0.0f;
        // Reaching the floor frees the record, yet the step still answers true: the sprite is
        // drawn once more with life 0, which the fade makes invisible unless kFxSpinNoFade is set.
        s.life = 0;
    }
    s.size += s.growth;
    return true;
}

void draw(const FxTimelineView& view, const FxSpinSprite& s) {
    Mtx mv;
    fx_tl_billboard(view, s.position, mv);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, s.blend, true);
    const bool mirrored = s.cell == 0 && (s.flags & kFxSpinMirror);
    const uint32_t wrap = mirrored ? kFxWrapMirror : kFxWrapClamp;
    fx_tl_prim_texture(&q, s.texture, wrap, wrap);
    fx_tl_quad_cell(&q, mirrored ? kMirrored : fx_atlas_cell(s.cell));
    FxRgba c = s.colour;
    // On odd ticks blinking replaces the fade. Otherwise alpha 128 gives 15 * 8 = 120 at life 15
    // and 64 at life 8; an alpha under 16 shifts to 0 and vanishes at once.
    if ((s.flags & kFxSpinBlink) && (s.life & 1)) {
        c.a >>= 1;
    } else if (s.life < kFadeBelow && !(s.flags & kFxSpinNoFade)) {
        c.a = static_cast<uint8_t>(s.life * (c.a >> 4));
    }
    std::memcpy(&q.colour, &c, sizeof c);
    const float age = static_cast<float>(s.total - s.life) * s.spin;
    const float r = 2.0f * s.size;
    Vec corners[4];
    for (int k = 0; k < 4; ++k) {
        const float b = fx_radians(age + 90.0f * static_cast<float>(k));
        corners[k] = {r * fx_dcos(b), r * fx_dsin(b), 0.0f};
    }
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, mv, &depth)) return;
    fx_tl_quarter_turns(&q, s.flags >> kFxSpinTurnShift);
    fx_tl_prim_queue(&q, fx_bucket(depth));
}

}  // namespace

void fx_spin_sprites_tick(FxSpinSprite* sprites, int32_t count, FxEaseAngle angle) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i)
        if (step(sprites[i], angle)) draw(view, sprites[i]);
}
