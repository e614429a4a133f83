#pragma once
// The sprites that ride the beam tube and the refraction beam: camera-facing
// squares about points of the beam's own frame, each showing one of the last
// three cells of a strip of four and turned by its index and its group. A
// missing texture leaves the sprites without one; they are queued all the
// same. Main thread only.
#include <cstdint>
#include <optional>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

class FxStripSprites {
public:
    FxStripSprites(const EffectWorkHeader* h, uint32_t texture);

    void colour(FxRgba c);
    // Sprite `index` of group `group` about the beam-frame point `at`; with
    // `deeper_than`, shown only beyond that depth. Its bucket is its depth less
    // `bias`, then less `second_bias`.
    void put(const Vec& at, float size, int32_t group, int32_t index, std::optional<float> deeper_than, float bias,
             float second_bias = 0.0f);

private:
    const EffectWorkHeader* h_;
    GfxQuadTex q_;
};
