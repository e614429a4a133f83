/*
 * Moves, bounces and draws each live sprite of a pool once a tick. A waiting sprite only counts
 * its delay down; otherwise life drops first, then move and draw both work from the lowered value.
 */
#include "port/core/src/game/fxkit/fx_bounce_sprites.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeLife = 3;
constexpr float kDamp = 0.3f;
constexpr float kHalfTurnDegrees = 180.0f;
constexpr float kPiF = 3.1415927f;

void move(FxBounceSprite& s) {
    s.velocity.y += s.gravity;
    Vec& p = s.position;
    const Vec& v = s.velocity;
    if (s.flags & kFxBounceEased) {
        const float age = static_cast<float>(s.life_total - s.life);
        const float angle = age * fx_div(kHalfTurnDegrees, static_cast<float>(s.life_total)) * kPiF / kHalfTurnDegrees;
        // With life_total 10 and ease_bias 1, age 5 gives a cosine of 0 and e = 0.5, so the step
        // is 1.5 times the velocity.
        const float e = (fx_dcos(angle) + s.ease_bias) * 0.5f;
        p.x += e * v.x, p.x += v.x;
        p.y += e * v.y, p.y += v.y;
        p.z += e * v.z, p.z += v.z;
    } else {
        // Added twice, so the plain step is twice the velocity, the same as an eased step with e =
        // 1.
        p.x += v.x, p.x += v.x;
        p.y += v.y, p.y += v.y;
        p.z += v.z, p.z += v.z;
    }
    if (p.y < 0.0f) {
        p.y = 0.0f;
        // With bounces 2 the third contact ends the sprite. It is still drawn on that tick, but
        // the fade gives it alpha 0 unless kFxBounceNoFade is set.
        if (s.bounces > 0) {
            --s.bounces;
        } else {
            s.life = 0;
        }
        if (s.flags & kFxBounceDamped) {
            s.velocity.x *= kDamp;
            s.velocity.y *= -kDamp;
            s.velocity.z *= kDamp;
        }
    }
    s.size += s.growth;
}

void draw(const FxTimelineView& view, const FxBounceSprite& s) {
    Mtx mv;
    fx_tl_billboard(view, s.position, mv);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, s.blend, true);
    fx_tl_prim_texture(&q, s.texture, kFxWrapClamp, kFxWrapClamp);
    fx_tl_quad_cell(&q, fx_atlas_cell(0));
    FxRgba c = s.colour;
    // An alpha of 128 goes 96, 64, 32 and 0 as life goes 3, 2, 1, 0; dividing before multiplying
    // keeps the product within a byte.
    if (!(s.flags & kFxBounceNoFade) && s.life <= kFadeLife) c.a = static_cast<uint8_t>((c.a >> 2) * s.life);
    std::memcpy(&q.colour, &c, sizeof c);
    const Vec corners[4] = {{-s.size, s.size, 0.0f}, {s.size, s.size, 0.0f}, {s.size, -s.size, 0.0f},
                            {-s.size, -s.size, 0.0f}};
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, mv, &depth)) return;
    fx_tl_quarter_turns(&q, s.flags >> kFxBounceTurnShift);
    fx_tl_prim_queue(&q, fx_bucket(depth));
}

}  // namespace

void fx_bounce_sprites_tick(FxBounceSprite* sprites, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxBounceSprite& s = sprites[i];
        if (s.life == 0) continue;
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        --s.life;
        move(s);
        draw(view, s);
    }
}
