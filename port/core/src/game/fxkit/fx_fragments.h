#pragma once
// Dark flat fragments that turn about three axes as they rise, one of three
// textures each, square or tall by their shape. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr uint8_t kFxFragmentOnTop = 0x01;  // drawn whatever the depth buffer holds
inline constexpr uint8_t kFxFragmentShapes = 8;

struct FxFragment {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint8_t spin_deg[3];  // turn a live tick about x, y and z, in degrees
    uint8_t shape;        // 0 to 7
    float size;
    float y_speed;
    Vec position;
    Vec rotation;  // Euler angles in radians; a spawn keeps the record's last
};
static_assert(sizeof(FxFragment) == 40);

// One tick over `count` fragments: rise, turn and draw each.
void fx_fragments_tick(FxFragment* fragments, int32_t count);
