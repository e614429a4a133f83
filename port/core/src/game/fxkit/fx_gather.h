#pragma once
// The gathering sprite part: two layers of 128 sprites that stream in from a
// shell to a point, the charging before an attack. The module fills the record;
// a finish request (phase 0xFFFF) lets every sprite complete its cycle, and the
// part ends once all have. A missing texture leaves a layer's sprites without
// one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxGatherSprites = 128;

struct FxGatherLayer {
    int32_t phase[kFxGatherSprites];  // 0x4000 a cycle; negative not yet started
    int32_t speed, accel, spin;
    float radius, size_wobble, size_base;
    FxRgba colour;
    float atlas_w, atlas_h;  // the first layer's atlas cell
    uint16_t cell_u, cell_v, cell_w, cell_h;
};

struct FxGatherPart {
    uint32_t tex_first, tex_second;
    int32_t phase;
    int32_t count;
    Vec centre;
    FxGatherLayer first, second;
};

// A module's values for the part: per layer its speed, growth of the step,
// spin, radius, size wave and base, and colour; the first layer's atlas cell.
struct FxGatherLook {
    struct Layer {
        int32_t speed, accel, spin;
        float radius, size_wobble, size_base;
        FxRgba colour;
    } first, second;
    float atlas_w, atlas_h;
    uint16_t cell_u, cell_v, cell_w, cell_h;
};

// Textures 45 and 40, the lives staggered by 128, the look's values; 1 when
// both textures were had.
int fx_gather_start(FxGatherPart* part, const FxGatherLook& look);
void fx_gather_tick(const EffectWorkHeader* h, FxGatherPart* part);
