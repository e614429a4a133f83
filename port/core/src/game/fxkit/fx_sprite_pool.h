#pragma once
// Camera-facing textured sprites of the timeline modules: they fly under their
// own gravity, may bounce on the ground or die there, grow or shrink, and fade
// over their last sixteen ticks. Events spawn them by writing whole records.
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxSpriteBounce = 0x01;
inline constexpr uint8_t kFxSpriteMirror = 0x02;  // a mirrored 2 x 2 texture when no cell is named
inline constexpr uint8_t kFxSpriteBlink = 0x04;
inline constexpr uint8_t kFxSpriteDieOnGround = 0x08;
inline constexpr uint8_t kFxSpriteTurnShift = 4;  // bits 4-5: quarter turns of the image
inline constexpr uint8_t kFxSpriteNoFade = 0x40;

struct FxSprite {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint32_t texture;
    FxRgba colour;
    uint8_t blend;
    uint8_t cell;  // 0 the whole texture, 1..14 a cell
    uint8_t pad[2];
    float size;  // half the edge
    float growth;
    float gravity;
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxSprite) == 52);

// A camera-facing square of half edge `size` at `position`, drawn whatever the
// depth buffer holds, its image turned by `turns` quarter turns.
struct FxSquare {
    Vec position;
    float size;
    uint32_t texture;
    FxRgba colour;
    uint8_t blend;
    uint8_t cell;
    bool mirrored;
    int turns;
};
struct FxTimelineView;
void fx_square_draw(const FxTimelineView& view, const FxSquare& square);

// One tick over the whole pool: move, age and draw every live record.
void fx_sprite_pool_tick(FxSprite* pool, int32_t count);
