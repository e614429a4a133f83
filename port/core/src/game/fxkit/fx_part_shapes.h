#pragma once
// The shapes of the part-based special attacks that face the camera: ribbon
// strips along a row of world points, filled discs with a soft rim round a
// centre, and fans of textured beams from one centre. Every piece is drawn
// additively over everything, bucketed by its camera depth. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ring_outline.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

// Strips of `segments` pieces each, `segments` + 1 points per strip; the
// texture repeats every four pieces along a strip.
struct FxStripSet {
    uint32_t texture;  // handle
    uint8_t rgb[3];
    float width;
    int32_t count, segments;
    const Vec* points;  // world, strip after strip
    const uint8_t* alphas;
    bool by_depth;  // false: every piece in bucket 0
};
void fx_strip_set_draw(const EffectWorkHeader* header, const FxStripSet& set);

// A disc: eight body quads from the centre to ring 0, then sixteen rim quads
// out to ring 1 fading to alpha 0, keeping the rim's colour or going black.
struct FxDiscLook {
    FxRgba centre, rim;
    bool rim_keeps_rgb;
    int32_t blend = 1;          // additive, or 2: the disc darkens what lies behind it
    bool whole_bias = true;     // the depth bias is truncated to a whole number
};
void fx_disc_draw(const EffectWorkHeader* header, const FxDiscLook& look, const Vec& centre,
                  const FxRingOutline& outline, float depth_bias);

// A fan of beams from `centre` to each end, `width_centre` wide there and
// `width_end` at the ends, coloured from the centre's colour to the end's
// RGB at alpha 0; texture rows `v_top` to `v_bottom`.
struct FxSpokeFan {
    uint32_t texture;  // handle
    Vec centre;        // world
    const Vec* ends;   // world
    int32_t count;
    float width_centre, width_end;
    uint8_t centre_rgb[3], end_rgb[3];
    uint8_t alpha;
    float v_top, v_bottom;
};
void fx_spoke_fan_draw(const EffectWorkHeader* header, const FxSpokeFan& fan);
