#pragma once
// Camera-facing sprites that turn as they age and ease their motion out over
// their life: the sparks, flakes and glints of the timeline modules. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

inline constexpr uint8_t kFxSpinMirror = 0x01;  // with no cell, the texture 2 x 2 times mirrored
inline constexpr uint8_t kFxSpinBlink = 0x02;
inline constexpr uint8_t kFxSpinTurnShift = 4;  // two bits of quarter turns of the picture
inline constexpr uint8_t kFxSpinNoFade = 0x40;

struct FxSpinSprite {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    uint32_t texture;
    FxRgba colour;
    uint8_t blend;
    uint8_t cell;
    uint8_t pad[2];
    float size;  // the corners lie twice this from the centre
    float growth;
    float spin;  // degrees a tick of age
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxSpinSprite) == 52);

// Each module states the order its ease angle is formed in (FxEaseAngle).
void fx_spin_sprites_tick(FxSpinSprite* sprites, int32_t count, FxEaseAngle angle);
