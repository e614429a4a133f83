/*
 * Ages, moves and draws an array of animated billboard sprites, all in one call per tick. The
 * sprites carry their whole state between calls; the view and the texture are fetched once and
 * shared by the loop. Life is lowered before moving and drawing, and both of those read the
 * lowered value.
 */
#include "port/core/src/game/fxkit/fx_anim_sprites.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kTexture = 55;
constexpr uint8_t kFadeLife = 3;
constexpr float kBounce = -0.7f;
constexpr float kHalfTurnDegrees = 180.0f;
constexpr float kPiF = 3.1415927f;
constexpr int32_t kAdditive = 1;
constexpr float kCellWidth = 0.25f, kCellHeight = 0.5f;

void move(FxAnimSprite& s) {
    s.velocity.y += s.gravity;
    float k = 1.0f;
    if (s.flags & kFxAnimEased) {
        const float age = static_cast<float>(s.life_total - s.life);
        // The angle runs from 0 to pi over the sprite's life: with life_total 10 and life 5, age
        // is 5 and the angle is 5 * 18 * pi / 180, or pi / 2.
        const float angle = age * fx_div(kHalfTurnDegrees, static_cast<float>(s.life_total)) * kPiF / kHalfTurnDegrees;
        k = (fx_dcos(angle) + s.ease_bias) * 0.5f;
    }
    s.position.x += k * s.velocity.x;
    s.position.y += k * s.velocity.y;
    s.position.z += k * s.velocity.z;
    // The ground is y = 0. A bounce turns a fall of -3 into a rise of 2.1; without that flag the
    // speed stays downward and the sprite is held at 0 on later ticks. Life set to 0 here still
    // lets this tick's draw run.
    if (s.position.y < 0.0f) {
        s.position.y = 0.0f;
        if (s.flags & kFxAnimDieOnGround) s.life = 0;
        if (s.flags & kFxAnimBounce) s.velocity.y *= kBounce;
    }
    s.size += s.growth;
}

void draw(const FxTimelineView& view, const FxAnimSprite& s, uint32_t texture) {
    Mtx mv;
    fx_tl_billboard(view, s.position, mv);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, kAdditive, true);
    fx_tl_prim_texture(&q, texture, kFxWrapClamp, kFxWrapClamp);
    // The elapsed ticks cycle through four cells in the upper half of the texture: life_total 10
    // and life 4 give 6 & 3 = 2, the span 0.5 to 0.75.
    const float cell = static_cast<float>((s.life_total - s.life) & 3);
    fx_tl_quad_cell(&q, {cell * kCellWidth, (cell + 1.0f) * kCellWidth, 0.0f, kCellHeight});
    FxRgba c = s.colour;
    // Dividing before multiplying keeps the result within a byte. Alpha 128 fades through 96, 64
    // and 32 to 0 as life goes from 3 to 0.
    if (!(s.flags & kFxAnimNoFade) && s.life <= kFadeLife) c.a = static_cast<uint8_t>((s.colour.a >> 2) * s.life);
    // Comes after the fade and replaces its result on odd ticks: alpha 128 at life 1 shows as 64,
    // not 32.
    if ((s.flags & kFxAnimBlink) && (s.life & 1)) c.a = static_cast<uint8_t>(s.colour.a >> 1);
    std::memcpy(&q.colour, &c, sizeof c);
    const Vec corners[4] = {{-s.size, s.size, 0.0f}, {s.size, s.size, 0.0f}, {s.size, -s.size, 0.0f},
                            {-s.size, -s.size, 0.0f}};
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, mv, &depth)) return;
    fx_tl_quarter_turns(&q, s.flags >> kFxAnimTurnShift);
    fx_tl_prim_queue(&q, fx_bucket(depth));
}

}  // namespace

void fx_anim_sprites_tick(FxAnimSprite* sprites, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    // Looked up on every call, so that a skin's replacement shows at once.
    const uint32_t texture = fx_host().texture_lookup(kTexture);
    for (int32_t i = 0; i < count; ++i) {
        FxAnimSprite& s = sprites[i];
        if (s.life == 0) continue;
        // A waiting sprite neither ages, moves nor draws; a delay of 2 skips two calls and the
        // third is its first step.
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        --s.life;
        move(s);
        draw(view, s, texture);
    }
}
