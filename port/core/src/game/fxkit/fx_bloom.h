#pragma once
// The bloom: two layers of 256 sprites that spring outward, growing, from home
// points and fade over the second half of their run: a spark layer from a few
// fixed points taken in turn, a glow layer from the centre. Asked to fade
// (0xFFFF) no sprite starts again and the part ends once all have run out.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxBloomSprites = 256;
inline constexpr int32_t kFxBloomHomes = 8;

// A module's values for the part.
struct FxBloomLook {
    struct Layer {
        int32_t step, growth, spin;
        float radius, size_spread, size_base;
        FxRgba colour;  // its alpha is the layer's peak
    } spark, glow;
    bool flicker;  // spark sizes 1.4 times on odd ages
    float cell_w, cell_h;
    int16_t cell_left, cell_top, cell_width, cell_height;
    int32_t spark_texture, glow_texture;
};

struct FxBloomLayer {
    Vec home[kFxBloomSprites];
    int32_t counter[kFxBloomSprites];
    uint16_t restarts[kFxBloomSprites];
};

struct FxBloomPart {
    uint32_t spark_tex, glow_tex;
    int32_t phase;
    int32_t age;
    Vec centre;
    Vec homes[kFxBloomHomes];  // the spark layer's home points, written by the module
    int32_t home_count;
    FxBloomLayer spark, glow;
    FxBloomLook look;
};

// The textures, the counters staggered by 64, `home_count` homes; 1 when both textures were had.
int fx_bloom_start(EffectWorkHeader* h, FxBloomPart* part, const FxBloomLook& look, int32_t home_count);
// One update about the header's actor point.
void fx_bloom_update(const EffectWorkHeader* h, FxBloomPart* part);
