#pragma once
// A stream of 64 sprites that keep leaving the actor's point, sinking, growing
// and fading over their lives; once told to end, each plays its life out and
// none leaves again. Placed in world space. A missing texture leaves the
// sprites without one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kStreamSprites = 64;

enum StreamPhase : int32_t {
    kStreamFlowing = 0,
    kStreamEnding = kEffectPhaseFadeLast,
    kStreamEnded = kEffectPhaseEnded,
};

struct StreamPart {
    uint32_t stream_tex;  // the four-cell sprite strip
    uint32_t spare_tex_a;  // taken at the start; nothing draws with them
    uint32_t spare_tex_b;
    int32_t phase;
    Vec particle_pos[kStreamSprites];  // where each sprite last left the actor
    int32_t life[kStreamSprites];      // 1..0x3FFF alive, 0 or less not yet out
    int32_t life_step;
    float size_grow;
    float size_base;
    float size_wave;
    FxRgba stream_rgba;  // its alpha is where a sprite's fade starts
    float u_div, v_div;
    int16_t cell_u, cell_v;
};

// Fills the part with its start values, taking the textures 44, 18 and 1.
void stream_part_start(StreamPart* s, int32_t life_step);
// One tick: draw, then age the sprites; an ended stream clears the hit on every
// tick it is updated.
void stream_part_update(EffectWorkHeader* h, StreamPart* s);
