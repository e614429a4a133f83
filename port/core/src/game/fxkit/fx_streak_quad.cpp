/*
 * Prepares one additive quad for a whole burst: texture, corner coordinates and faded colours are
 * set once, and the caller draws it again for each streak, giving the tail's position as the
 * fourth corner.
 */
#include "port/core/src/game/fxkit/fx_streak_quad.h"

#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeLife = 15;

}  // namespace

void fx_streak_quad_begin(FxQuadTexColours* q, const FxStreakQuadLook& look) {
    fx_tl_prim_begin(q, sizeof(*q), kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd,
                     look.compare_always);
    const bool mirrored = look.cell == 0 && look.mirror;
    const uint32_t wrap = mirrored ? kFxWrapMirror : kFxWrapClamp;
    fx_tl_prim_texture(q, look.texture, wrap, wrap);
    const FxAtlasCell c = mirrored ? FxAtlasCell{0.0f, 2.0f, 0.0f, 2.0f} : fx_atlas_cell(look.cell);
    const float us[4] = {c.u0, c.u1, c.u1, c.u0}, vs[4] = {c.v0, c.v0, c.v1, c.v1};
    for (int i = 0; i < 4; ++i) q->v[i].u = us[i], q->v[i].v = vs[i];
    FxRgba head = look.head, tail = look.tail;
    // From life 15 down, alpha is life times its upper four bits: 0xC0 gives 180 at life 15 and 0
    // at life 0.
    if (look.life <= kFadeLife && look.fades) {
        head.a = static_cast<uint8_t>(look.life * (head.a >> 4));
        tail.a = static_cast<uint8_t>(look.life * (tail.a >> 4));
    }
    q->v[0].colour = q->v[1].colour = q->v[2].colour = head;
    q->v[3].colour = tail;
}
