#pragma once
// A camera-space textured quad put again and again at points of the view,
// each time sized, tinted and turned anew. A missing texture leaves the quad
// without one; it is queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

struct FxViewSprite {
    const EffectWorkHeader* h;
    GfxQuadTex q;
    bool nearer_by_size;  // its draw order moved nearer by its size
    void put(const Vec& at, float size, FxRgba colour, int64_t turn);
};

FxViewSprite fx_view_sprite(const EffectWorkHeader* h, uint32_t texture, int32_t blend, bool nearer_by_size);
