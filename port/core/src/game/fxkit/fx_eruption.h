#pragma once
// The eruption at the targets: in two passes an update, a stream of flame
// sprites runs from the targets' ground centre to an impact point, and plumes
// and embers rise from the point where each stream begins, under a red-orange
// light in slot 4 at the ground centre; the screen is copied on every update
// and the hit is held while it runs. Asked to fade (0xFFFE), the first stream
// flame that ends its pass stops it (0xFFFF); it never ends. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxEruptionStreams = 48;
inline constexpr int32_t kFxEruptionRisers = 64;

struct FxEruptionPart {
    uint32_t tex[5];
    Vec ground;
    int32_t age;
    int32_t phase;
    Vec target[kEffectWorkRows];
    Vec stream_spawn[kFxEruptionStreams];
    int32_t stream[kFxEruptionStreams];
    Vec plume_spawn[2][kFxEruptionRisers];
    int32_t plume[kFxEruptionRisers];
    Vec ember_spawn[2][kFxEruptionRisers];
    int32_t ember[kFxEruptionRisers];
    int32_t light_state;
    int32_t light;
};

// Textures 45, 40, 1, 18 and 36 and the start values; 1 when every texture was had.
int fx_eruption_start(FxEruptionPart* part);
// One update about the ground point below the header's target_point0.
void fx_eruption_update(EffectWorkHeader* h, FxEruptionPart* part);
