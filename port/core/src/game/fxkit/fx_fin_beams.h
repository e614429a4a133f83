#pragma once
// Fin beams of the timeline modules: four textured fins crossed along the line
// between two points, bright at the axis and fading to their rims, queued
// whatever their depth. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxFinOwnBucket = 0x02;  // every fin into `bucket`, not by its depth
inline constexpr uint8_t kFxFinNoFade = 0x40;

struct FxFinBeam {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t full_life;
    uint8_t flags;
    int32_t bucket;
    float half_width;  // of the fins, from the axis
    FxRgba rim_color;
    FxRgba axis_color;
    Vec start;
    Vec end;
};
static_assert(sizeof(FxFinBeam) == 44);

// One tick over `count` consecutive beams.
void fx_fin_beams_tick(FxFinBeam* beams, int32_t count);
