#pragma once
// Lightning bolts: jagged lines from a start towards an end, kinked anew on
// every tick, smoothed by the spline when asked, drawn as a tube of four flat
// blades bright along the axis. A bolt grows to its end over its life or
// flickers at a fixed reach. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxBoltGrowing = 0x02;
inline constexpr uint8_t kFxBoltFadeEnds = 0x04;  // the axis colour clear at both ends

struct FxBolt {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    uint8_t threshold;  // flickering: skipped on a tick whose random byte is below it
    uint8_t points;     // of the jagged line, both ends included
    uint8_t steps;      // spline samples a span; 0 the jagged line itself
    uint8_t pad;
    float reach;  // share of the way covered when not growing
    float half_width;
    float jitter;  // kink scale; 0 a new random one every tick
    FxRgba edge_colour;
    FxRgba core_colour;
    Vec start;
    Vec end;
};
static_assert(sizeof(FxBolt) == 52);

// One tick over `count` bolts: age, kink and draw each.
void fx_bolt_pool_tick(FxBolt* pool, int32_t count);
