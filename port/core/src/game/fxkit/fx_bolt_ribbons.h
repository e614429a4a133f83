#pragma once
// Jagged glowing ribbons through a row of ground points: three fins of
// camera-facing quads a segment, meeting on the centre line, that can grow
// one segment a tick and end in a point. The points live in the module's work
// record. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxBoltGrows = 0x02;  // one more segment each live tick
inline constexpr uint8_t kFxBoltNoFade = 0x40;
inline constexpr uint8_t kFxBoltFront = 0x80;  // queued at bucket 1

struct FxBoltRibbon {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint8_t points;  // 2 or more to draw
    uint8_t pad[3];
    float half_width;
    float half_width_step;
    FxRgba edge;
    FxRgba core;
    // The points' x and z arrays, as distances in bytes from this record, so
    // that the references hold wherever the work area lies.
    int32_t xs;
    int32_t zs;
};
static_assert(sizeof(FxBoltRibbon) == 32);

inline constexpr float kFxBoltY = 0.1f;  // the height of every point

void fx_bolt_ribbon_link(FxBoltRibbon* ribbon, const float* xs, const float* zs);
// One tick over `count` ribbons: age, widen and draw each.
void fx_bolt_ribbons_tick(FxBoltRibbon* ribbons, int32_t count);
